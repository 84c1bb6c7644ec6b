#include <gtest/gtest.h>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "WindowsProfile.h"
#include "app/App.h"
#include "app/BundleResources.h"
#include "app/S_Menu.h"
#include "platform/ui/Desktop.h"
#include "support/RunUntil.h"
#include "windows/about/applemenu.h"

namespace {

class AboutWindowTest : public windows_test::WindowsProfile {
 protected:
  void SetUp() override {
    WindowsProfile::SetUp();
    applemenu::Install();
    oldOpener = pf::SetUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    pf::SetUrlOpener(oldOpener);
    Bundle::SetLoaders({}, {});
    WindowsProfile::TearDown();
  }
  static pf::Ref<applemenu> Shown() {
    auto w = AboutWindowBase::Shared().As<applemenu>();
    EXPECT_TRUE(w);
    EXPECT_TRUE(test::RunUntil([&] { return w->Visible(); }));
    return w;
  }
  static void Click(applemenu& w, Qt::MouseButton button, QPoint at = {60, 120}) {
    QTest::mouseClick(w.TopWidget()->windowHandle(), button, {},
                      w.Content()->mapTo(w.TopWidget(), at));
  }

  pf::UrlOpener oldOpener;
  std::vector<std::string> opened;
};

TEST_F(AboutWindowTest, OneWindowThatAPlainClickCloses) {
  auto w = Shown();
  EXPECT_EQ(AboutWindowBase::Shared().get(), w.get());
  EXPECT_EQ(w->Width(), 376);
  EXPECT_EQ(w->Height(), 155);
  EXPECT_EQ(w->StaticText1->Text(), "Ver. 4.2 ");
  Render(*w, "about-window");
  Click(*w, Qt::LeftButton, {300, 62});  // on the version label too
  EXPECT_FALSE(w->IsOpen());
  EXPECT_FALSE(AboutWindowBase::Open());
  auto fresh = Shown();
  EXPECT_NE(fresh.get(), w.get());
}

TEST_F(AboutWindowTest, AContextualClickOffersTheHomePageOnly) {
  auto w = Shown();
  for (int round = 0; round < 2; ++round) {
    responder->Push(pf::DialogAnswer::Choose(S_Menu::SiteHomepage()));
    Click(*w, Qt::RightButton);
    ASSERT_EQ(responder->Log().size(), static_cast<size_t>(round + 1));
    EXPECT_EQ(responder->Log().back().choices, std::vector<std::string>{S_Menu::SiteHomepage()});
  }
  EXPECT_EQ(opened, (std::vector<std::string>{kQuorvinHomePage, kQuorvinHomePage}));
  EXPECT_TRUE(w->IsOpen());
  // Ctrl with the primary button is no contextual click here: a click, which closes the window.
  QTest::mouseClick(w->TopWidget()->windowHandle(), Qt::LeftButton, Qt::ControlModifier,
                    w->Content()->mapTo(w->TopWidget(), QPoint(60, 120)));
  EXPECT_EQ(responder->Log().size(), 2u);
  EXPECT_FALSE(w->IsOpen());
}

TEST_F(AboutWindowTest, WithoutItsPictureTheWindowIsWhite) {
  Bundle::SetLoaders([](const std::string&) { return pf::Ref<pf::Picture>(); }, {});
  auto w = Shown();
  test::RunFor(20);
  const QImage img = Render(*w, "about-window-no-picture");
  EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(370, 152), QColor(Qt::white));
}

}  // namespace
