#include <gtest/gtest.h>

#include "RecordingDownloadWindow.h"
#include "ServicesProfile.h"
#include "app/myglobal.h"

namespace {

using app_test::ServicesProfile;
using myglobal::g_DownloaderS;

class RegistryTest : public ServicesProfile {};

TEST_F(RegistryTest, BeforeAnyWindowOnlyTheNilElementAndUrlsOpenOne) {
  ASSERT_EQ(g_DownloaderS.size(), 1u);
  EXPECT_FALSE(g_DownloaderS[0]);
  EXPECT_FALSE(myglobal::MG_NewestDownloadWindow());
  myglobal::MG_DownloadWindowItemToroku("", "");  // nothing to queue, no window
  EXPECT_EQ(pf::Window::Count(), 0);
  myglobal::MG_DownloadWindowItemToroku("http://a.example/\r", "http://ref/");
  const auto w = myglobal::MG_NewestDownloadWindow();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->Visible());
  ASSERT_EQ(Recording(w).ReceivedBatches().size(), 1u);
  EXPECT_EQ(Recording(w).ReceivedBatches()[0].text, "http://a.example/\r");
  EXPECT_EQ(Recording(w).ReceivedBatches()[0].referer, "http://ref/");
}

TEST_F(RegistryTest, WindowsRegisterInOrderAndTheNewestOpenOneGetsTheUrls) {
  auto a = DownloadWindowBase::New();
  auto b = DownloadWindowBase::New();
  auto c = DownloadWindowBase::New();
  EXPECT_EQ(a->p_WindowIndex, 1);
  EXPECT_EQ(b->p_WindowIndex, 2);
  EXPECT_EQ(c->p_WindowIndex, 3);
  EXPECT_EQ(c->p_SDLwindowCount, 3);
  EXPECT_EQ(myglobal::g_ActiveDWindowS, c);

  b->Hide();  // a hidden window is still open for the registry
  ASSERT_TRUE(c->TryClose(false));
  EXPECT_EQ(g_DownloaderS.size(), 4u);
  EXPECT_FALSE(g_DownloaderS[3]);
  EXPECT_FALSE(c->ListBox1.Exists());
  EXPECT_FALSE(myglobal::g_ActiveDWindowS);  // it was the active one

  myglobal::MG_DownloadWindowItemToroku("http://a.example/1\r http://a.example/2 \r",
                                        "http://ref/");
  ASSERT_EQ(Recording(b).ReceivedBatches().size(), 1u);
  EXPECT_EQ(Recording(b).ReceivedBatches()[0].referer, "http://ref/");
  EXPECT_FALSE(Recording(b).ReceivedBatches()[0].translateNow);
  EXPECT_EQ(b->ListBox1->ListCount(), 2);
  EXPECT_TRUE(Recording(a).ReceivedBatches().empty());
  EXPECT_TRUE(Recording(c).ReceivedBatches().empty());

  auto d = DownloadWindowBase::New();
  EXPECT_EQ(d->p_WindowIndex, 4);  // indexes are never reused
  EXPECT_EQ(d->p_SDLwindowCount, 4);
}

TEST_F(RegistryTest, ClosingStoresGeometryAndNeverCancels) {
  auto w = DownloadWindowBase::New();
  w->SetLeft(40);
  w->SetTop(60);
  w->SetWidth(420);
  w->SetHeight(330);
  EXPECT_TRUE(w->TryClose(true));
  EXPECT_EQ(myglobal::Pref.DownloadWindowLeft, w->Left());
  EXPECT_EQ(myglobal::Pref.DownloadWindowWidth, 420);
  EXPECT_EQ(myglobal::Pref.DownloadWindowHeight, 330);
  EXPECT_FALSE(myglobal::MG_NewestDownloadWindow());
}

TEST_F(RegistryTest, DirectOperationsGuardTheirInputs) {
  EXPECT_EQ(myglobal::MG_DownloadWindowToroku(nullptr), -1);
  EXPECT_EQ(g_DownloaderS.size(), 1u);

  auto w = DownloadWindowBase::New();
  // The same window registered twice holds two elements; clearing by window empties both.
  EXPECT_EQ(myglobal::MG_DownloadWindowToroku(w), 2);
  myglobal::MG_DownloadWindowS_Nil(w.get());
  EXPECT_FALSE(g_DownloaderS[1]);
  EXPECT_FALSE(g_DownloaderS[2]);

  // Clearing by index ignores what it held, and an index never handed out changes nothing.
  EXPECT_EQ(myglobal::MG_DownloadWindowToroku(w), 3);
  myglobal::MG_DownloadWindowSakujo(w.get(), 99);
  myglobal::MG_DownloadWindowSakujo(w.get(), -5);
  myglobal::MG_DownloadWindowSakujo(nullptr, 3);
  EXPECT_TRUE(g_DownloaderS[3]);
  myglobal::MG_DownloadWindowSakujo(w.get(), 3);
  EXPECT_FALSE(g_DownloaderS[3]);
  EXPECT_EQ(g_DownloaderS.size(), 4u);
}

}  // namespace
