#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Desktop.h"
#include "support/RunUntil.h"

namespace {

// PATH holds only a folder of stand-in programs, each of which writes its arguments, one a
// line, to "<name>.args" beside it.
class OpenersTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    bin_ = home_.path().toStdString() + "/bin-path";
    std::filesystem::create_directories(bin_);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", bin_.c_str(), 1);
    oldSink_ = pf::SetMsgBoxSink([this](const std::string& t) { messages_.push_back(t); });
  }
  void TearDown() override {
    pf::SetMsgBoxSink(oldSink_);
    setenv("PATH", oldPath_.c_str(), 1);
    WindowFixture::TearDown();
  }
  void Install(const std::string& name) {
    const std::string file = bin_ + "/" + name;
    // Written whole, then renamed: the file is there only once it holds every argument.
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << file
                        << ".part\" && /bin/mv \"" << file << ".part\" \"" << file << ".args\"\n";
    chmod(file.c_str(), 0755);
  }
  std::string ArgsOf(const std::string& name) {
    const std::string file = bin_ + "/" + name + ".args";
    test::RunUntil([&] { return std::filesystem::exists(file); }, 30000);
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Click(pf::Control& c) {
    QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, c.Widget()->rect().center());
  }

  std::string bin_, oldPath_;
  pf::MsgBoxSink oldSink_;
  std::vector<std::string> messages_;
};

// Option-click on the download button opens the field's URL in the chosen browser when it is
// installed, else with the system's opener: never through a shell.
TEST_F(OpenersTest, TheChosenBrowserOrElseTheSystemDefaultOpensTheURL) {
  Install("xdg-open");
  Install("firefox");
  const std::string url = "http://127.0.0.1/a;b$(touch%20x)&c='d'";
  struct Case {
    int browser;
    const char* program;
  };
  for (const Case& c : {Case{0, "xdg-open"}, Case{5, "xdg-open"}, Case{8, "firefox"},
                        Case{6, "xdg-open"}}) {  // Safari, iCab, Firefox, Opera (not here)
    SCOPED_TRACE(c.browser);
    std::filesystem::remove(bin_ + "/" + c.program + ".args");
    myglobal::Pref.DefaultBrowser = c.browser;
    auto w = Open();
    w->EditField1->SetText(url);
    {
      pf::KeyboardOverride option(false, true, false);
      Click(*w->PushButton1);
    }
    EXPECT_EQ(ArgsOf(c.program), url + "\n");
    w->Close();
  }
}

// The folder button asks the system's opener; with none installed an alert says so.
TEST_F(OpenersTest, TheFolderButtonSaysSoWhenNoOpenerIsInstalled) {
  const std::string folder = home_.path().toStdString() + "/Documents";
  myglobal::Pref.DLFolder = folder + "/";
  auto w = Open();
  Click(*w->BevelButton6);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("xdg-open"), std::string::npos);
  Install("xdg-open");
  Click(*w->BevelButton6);
  EXPECT_EQ(ArgsOf("xdg-open"), folder + "\n");
  EXPECT_EQ(messages_.size(), 1u);
}

}  // namespace
