// A download window that closes takes its queue with it: the application's start-up window no
// longer keeps it, its records are freed and the queues' bound no longer counts them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "app/App.h"
#include "app/AppLauncher.h"
#include "app/Menu.h"
#include "app/SingleInstance.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemRecords.h"
#include "downloadwindow/QueueBound.h"
#include "platform/ui/MenuCommands.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

class RecordsWindow : public DownloadWindow {
 public:
  std::weak_ptr<ItemRecords> Records() const { return p_ListInfo; }
};

class ClosedWindow : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    previous_ = DownloadWindowBase::SetFactory([] { return pf::NewWindow<RecordsWindow>(); });
    // Saved lists off, the start-up download window on.
    prefa p;
    p.DLFolder = home_.path().toStdString() + "/";
    p.SDLwindowListSave = 0;
    p.Kidou_SpeedDownloadWindow = 1;
    std::ofstream(prefs::PreferenceFolder::Ensure().Child(prefs::kPrefFileName).NativePath(),
                  std::ios::binary)
        << prefs::ComposePrefFile(p);
    App::ApiPort = 0;
    app_ = std::make_unique<App>();
    instance_ = std::make_unique<SingleInstance>(home_.path().toStdString() + "/q.sock");
    first_ =
        std::make_unique<AppLauncher::FirstInstance>(*app_, *instance_, AppLauncher::Request{});
    app_->RaiseOpen();
    app_->SetMenuBar(Menu::Shared());
  }
  void TearDown() override {
    QueueBound::Limit = {QueueBound::kItems, QueueBound::kBytes};
    for (auto& w : pf::Window::List()) w->Close();
    first_.reset();
    instance_.reset();
    app_.reset();
    DownloadWindowBase::SetFactory(previous_);
    WindowFixture::TearDown();
  }
  static std::string Urls(const std::string& host, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += (i > 1 ? "\r" : "") + host + std::to_string(i);
    return text;
  }

  std::unique_ptr<App> app_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<AppLauncher::FirstInstance> first_;
  DownloadWindowBase::Factory previous_;
};

// The start-up window filled to the bound, closed with the close command (Ctrl+W): its records
// are gone, the tally is back where it was, and a batch that fits the bound is queued in a
// new window.
TEST_F(ClosedWindow, TheStartupWindowsQueueLeavesWithIt) {
  myglobal::CL = "\r";
  pf::Ref<RecordsWindow> w = app_->Downloader.Lock().As<RecordsWindow>();
  ASSERT_TRUE(w);
  test::RunFor(100);  // what earlier tests closed is freed by now
  const int64_t before = QueueBound::Held().items;
  QueueBound::Limit = {before + 3000, QueueBound::kBytes};
  w->MP_ReadDownloadList(Urls("http://127.0.0.1:9/a/", 3000), "", false);
  ASSERT_EQ(QueueBound::Held().items - before, 3000);
  const std::weak_ptr<ItemRecords> records = w->Records();
  ASSERT_FALSE(records.expired());
  w = nullptr;

  ASSERT_TRUE(pf::RunMenuCommand("menu_WindowClose"));
  EXPECT_TRUE(test::RunUntil([&] { return records.expired(); }, 5000));
  EXPECT_TRUE(app_->Downloader.IsNil());
  EXPECT_EQ(QueueBound::Held().items, before);

  myglobal::MG_DownloadWindowItemToroku(Urls("http://127.0.0.1:9/b/", 3000), "");
  pf::Ref<DownloadWindowBase> next = myglobal::MG_NewestDownloadWindow();
  ASSERT_TRUE(next);
  EXPECT_EQ(QueueBound::Held().items - before, 3000);
  EXPECT_TRUE(responder_->Notices().empty());
}

// A window that closes itself (its close timer once its queue is done, the background close)
// skips the closing steps a user's close takes; it leaves the registry all the same, so its
// records go and no sender's URLs are queued into it.
TEST_F(ClosedWindow, AWindowClosedByItsOwnTimerLeavesWithItsQueue) {
  myglobal::CL = "\r";
  pf::Ref<RecordsWindow> w = app_->Downloader.Lock().As<RecordsWindow>();
  ASSERT_TRUE(w);
  test::RunFor(100);
  const int64_t before = QueueBound::Held().items;
  w->MP_ReadDownloadList(Urls("http://127.0.0.1:9/c/", 50), "", false);
  ASSERT_EQ(QueueBound::Held().items - before, 50);
  const std::weak_ptr<ItemRecords> records = w->Records();
  w->WindowCloseTimer->SetMode(pf::Timer::kSingle);
  w = nullptr;

  EXPECT_TRUE(test::RunUntil([&] { return records.expired(); }, 5000));
  EXPECT_EQ(QueueBound::Held().items, before);
  for (const auto& held : myglobal::g_DownloaderS) EXPECT_FALSE(held) << "a closed window";
  EXPECT_TRUE(myglobal::MG_NewestDownloadWindow().IsNil());
}

}  // namespace
