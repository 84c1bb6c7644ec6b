#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "RecordingDownloadWindow.h"
#include "app/ClipboardTimer.h"
#include "app/DownloadWindowBase.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "platform/ui/Desktop.h"
#include "support/RunUntil.h"

namespace {

class ClipboardWatcher : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Start();
    myglobal::Pref.ClipboardURL = 1;
    myglobal::Pref.DLlistAddWindow = 0;
  }
  void TearDown() override {
    App::Hooks().filtering = nullptr;
    AppFixture::TearDown();
  }
  // Puts the text on the clipboard and lets the watcher tick once.
  void Copy(const std::string& text) {
    pf::SetClipboardText(text);
    myglobal::g_ClipboardTimer->Event_Action();
  }
  std::vector<std::string> Queued(const pf::Ref<DownloadWindowBase>& w) const {
    std::vector<std::string> texts;
    for (const auto& b : Recording(w).ReceivedBatches()) texts.push_back(b.text);
    return texts;
  }
};

TEST_F(ClipboardWatcher, TakesEachNewUrlTextOnce) {
  app_->Downloader = DownloadWindowBase::New();
  App::Hooks().filtering = [](std::string_view url, int32_t) {
    return url.find("reject") == std::string_view::npos ? std::string(url) : std::string();
  };
  const std::string pad1023 = "http://a/" + std::string(1023 - 9, 'x');
  struct Step {
    int clipboardURL;
    int addWindow;
    std::string text;
    std::string queued;  // "" = nothing
  };
  const Step steps[] = {
      {0, 0, "http://off/", ""},
      {1, 0, "http://a/1", "http://a/1"},
      {1, 0, "http://a/1", ""},
      {1, 0, "word", ""},
      {1, 0, "http://a/1", ""},  // a failed text never replaces the digest
      {1, 0, "  http://a/1\n", ""},
      {1, 0, "https://a/2", "https://a/2"},
      {1, 0, "HTTPS://a/2b", "HTTPS://a/2b"},
      {1, 0, "xhttps://a/2c", ""},  // "p://" only within the first eight characters
      {1, 0, "ttp://a/3", "ttp://a/3"},
      {1, 0, "HTTP://A/4", "HTTP://A/4"},
      {1, 0, "see http://a/5", ""},
      {1, 0, pad1023, pad1023},
      {1, 0, pad1023 + "y", ""},
      {1, 0, "http://a/6\nhttp://a/7", "http://a/6"},
      {1, 0, "http://a/8\r\nhttp://a/9", "http://a/8"},
      {1, 0, "http://a/10\rhttp://a/11", "http://a/10"},
      {1, 0, "http://reject/", ""},
      {1, 0, "http://reject/", ""},
      {1, 2, "http://a/12", ""},
      {1, 0, "http://a/12", ""},  // counted as seen
      {1, 1, "http://a/13", "http://a/13"},
      {1, 0, "http://a/1", "http://a/1"},  // only the last digest is remembered
  };
  size_t expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text.substr(0, 40));
    myglobal::Pref.ClipboardURL = s.clipboardURL;
    myglobal::Pref.DLlistAddWindow = s.addWindow;
    Copy(s.text);
    const auto queued = Queued(app_->Downloader);
    if (s.queued.empty()) {
      EXPECT_EQ(queued.size(), expected);
    } else {
      ASSERT_EQ(queued.size(), ++expected);
      EXPECT_EQ(queued.back(), s.queued);
      EXPECT_EQ(Recording(app_->Downloader).ReceivedBatches().back().referer, "");
    }
  }
  EXPECT_TRUE(responder_->Messages().empty());
}

TEST_F(ClipboardWatcher, WithoutTheStartupWindowTheNewestWindowTakesTheUrl) {
  // A first run: until the dialog is answered the URL waits for the window it opens, and no
  // second window is opened beside that one.
  Copy("http://a/1");
  EXPECT_FALSE(myglobal::MG_NewestDownloadWindow());
  myglobal::MG_OpenSingleDownloadWindow("", "");  // the dialog's download window
  const pf::Ref<DownloadWindowBase> first = myglobal::MG_NewestDownloadWindow();
  Copy("http://a/2");
  app_->MP_FirstRunAnswered();
  // The opener's own empty text first.
  EXPECT_EQ(Queued(first), (std::vector<std::string>{"", "http://a/2", "http://a/1"}));
  EXPECT_EQ(myglobal::g_DownloaderS.size(), 2u);

  // With no download window open one is opened for the URL, and later ones go to it.
  first->TryClose(false);
  Copy("http://a/3");
  const pf::Ref<DownloadWindowBase> opened = myglobal::MG_NewestDownloadWindow();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->Visible());
  Copy("http://a/4");
  EXPECT_EQ(Queued(opened), (std::vector<std::string>{"http://a/3", "http://a/4"}));

  // The start-up window comes first while open, hidden or not, and is shown; a closed one is
  // passed over.
  app_->Downloader = DownloadWindowBase::New();
  app_->Downloader->TryClose(false);
  Copy("http://a/5");
  EXPECT_EQ(Queued(opened).back(), "http://a/5");
  app_->Downloader = DownloadWindowBase::New();
  app_->Downloader->Hide();
  Copy("http://a/6");
  EXPECT_EQ(Queued(app_->Downloader), std::vector<std::string>{"http://a/6"});
  EXPECT_TRUE(app_->Downloader->Visible());
  EXPECT_EQ(Queued(opened).back(), "http://a/5");
}

}  // namespace
