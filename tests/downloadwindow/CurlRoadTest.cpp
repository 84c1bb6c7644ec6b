// The queue through the curl back end: a headless window with its "cURL" box ticked fetches
// over one curl, or five for a split item, against loopback nginx, and writes its history.
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "support/FileBytes.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "transfer/curlShell.h"

namespace {

using test::ReadAll;

class CurlRoad : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = folder_.path().toStdString();
    p.Retry = 1;
    p.ReTryTimerTicks = 20;
    p.TimeOut = 5;
    p.BunkatsuMaeCheck = 1;
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = 1;
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(true);  // "cURL"
  }

  bool Run(const std::vector<std::string>& urls, int timeoutMs = 30000) {
    std::string batch;
    for (const std::string& u : urls) batch += u + "\r";
    window_->MP_ReadDownloadList(batch, "", false);
    window_->MP_StartPush();
    return test::RunUntil(
        [&] {
          return !window_->p_DownloadStartCheck && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        timeoutMs);
  }

  // The result column of each history line.
  std::vector<std::string> Results() const {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    std::vector<std::string> r;
    if (logs.IsNil()) return r;
    const std::string text = ReadAll(logs.Child("backuplog.txt").NativePath());
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find_first_of("\r\n", from);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(from, end - from);
      from = end + 1;
      const std::size_t a = line.find('\t');
      if (a == std::string::npos) continue;
      r.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
    }
    return r;
  }
  std::string File(const std::string& name) const {
    return ReadAll(folder_.path().toStdString() + "/" + name);
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

TEST_F(CurlRoad, SingleSplitRedirectAndMissingItemsEndInTheHistory) {
  test::NginxFixture::Options o;
  o.extraServerConfig = "location = /moved { return 302 /ok.txt; }\n";
  test::NginxFixture nginx(o);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/ok.txt", 5000, 1));
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/big.bin", 700001, 2));

  ASSERT_TRUE(Run({nginx.Url("/ok.txt"), nginx.Url("/missing"), nginx.Url("/big.bin")}));
  EXPECT_EQ(Results(), (std::vector<std::string>{"OK", "Error 404 Not Found", "OK 分割DL"}));
  EXPECT_TRUE(File("ok.txt") == test::RandomBytes(0, 5000, 1));
  EXPECT_TRUE(File("big.bin") == test::RandomBytes(0, 700001, 2));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_.path().toStdString() + "/~big.bin")));
  // The segments went through curl with their ranges, the last one open-ended.
  const std::vector<std::string>& last = window_->SpeedcurlShell(4).LastCommand().argv;
  ASSERT_GT(last.size(), 3u);
  EXPECT_EQ(last[2], "-r");
  EXPECT_EQ(last[3].back(), '-');
  EXPECT_EQ(window_->curlShell1->GetURL, "");  // every shell idle again
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(window_->SpeedcurlShell(k).IsRunning());

  // A redirect is followed to the file of the target.
  QFile::remove(QString::fromStdString(folder_.path().toStdString() + "/ok.txt"));
  ASSERT_TRUE(Run({nginx.Url("/moved")}));
  EXPECT_EQ(Results().back(), "OK");
  EXPECT_TRUE(File("ok.txt") == test::RandomBytes(0, 5000, 1));
}

}  // namespace
