// A download folder on a small file system (a tmpfs in a mount namespace of a child), on the
// socket and the curl back end alike: a file takes its room once, whether it is decoded or
// overwrites an old one, and a file that does not fit is told as a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/myglobal.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/ScriptedHttpServer.h"
#include "support/SmallDisk.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;
using test::SmallDisk;

class SmallDiskRoad : public WindowFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (Curl() && QStandardPaths::findExecutable("curl").isEmpty())
      GTEST_SKIP() << "curl is not installed";
  }
  bool Curl() const { return GetParam(); }
  // In the child: the window, on the small file system.
  void Start(bool split = false) {
    prefa& p = myglobal::Pref;
    p.DLFolder = SmallDisk::Folder();
    p.Retry = 0;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = split ? 1 : 0;
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(Curl());  // "cURL"
  }
  std::string Run(const std::string& url) {
    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    EXPECT_TRUE(QueueIdle(*window_, 60000));
    const std::vector<std::string> results = HistoryResults();
    return results.size() == 1 ? results[0] : "not one history line";
  }
  static std::string File(const std::string& name) {
    return ReadAll(SmallDisk::Folder() + "/" + name);
  }
  static QStringList Entries() {
    return QDir(QString::fromStdString(SmallDisk::Folder()))
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

test::Script Plain(const std::string& head, const std::string& body) {
  return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
}

// A 2 MB text sent gzipped, on 3 MB: its coded bytes and the decoded ones fit, not the decoded
// ones twice.
TEST_P(SmallDiskRoad, ACodedTextThatFitsOnceIsSaved) {
  if (SmallDisk::Folder().empty()) return SmallDisk::RunAgain(folder_.path().toStdString(), "3m");
  Start();
  std::string text;
  for (unsigned i = 0; text.size() < 2000000; ++i)
    text += "line " + std::to_string(i * 7919u) + "\n";
  const std::string coded = test::Deflated(text);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
        "Content-Length: " +
        std::to_string(coded.size()) + "\r\n\r\n";
    return test::Script::Answer(head.rfind("HEAD ", 0) == 0 ? answer : answer + coded);
  });
  EXPECT_EQ(Run(server.Url("/t.txt")), "OK") << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("t.txt") == text);
  EXPECT_EQ(Entries(), QStringList{"t.txt"});
}

// A 4 MB text sent as about 2.2 MB of gzip, on a disk that holds the decoded text and a
// little more: the coded bytes are freed as they are decoded, so both roads need the room the
// decoded file needs.
TEST_P(SmallDiskRoad, ACodedTextThatFitsDecodedIsSaved) {
  if (SmallDisk::Folder().empty())
    return SmallDisk::RunAgain(folder_.path().toStdString(), "4400k");
  Start();
  const std::string random = test::RandomBytes(0, 2000000, 73);
  std::string text;
  static const char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < random.size(); ++i) {
    text += kHex[static_cast<unsigned char>(random[i]) >> 4];
    text += kHex[static_cast<unsigned char>(random[i]) & 15];
    if (i % 40 == 39) text.back() = '\n';
  }
  const std::string coded = test::Deflated(text);
  ASSERT_GT(coded.size() + text.size(), 4400u * 1024u);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
        "Content-Length: " +
        std::to_string(coded.size()) + "\r\n\r\n";
    return test::Script::Answer(head.rfind("HEAD ", 0) == 0 ? answer : answer + coded);
  });
  EXPECT_EQ(Run(server.Url("/h.txt")), "OK") << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("h.txt") == text);
  EXPECT_EQ(Entries(), QStringList{"h.txt"});
}

// A 3 MB file of the user's replaced by a 3 MB answer on 5 MB: overwritten in place, the same
// file, its room taken once.
TEST_P(SmallDiskRoad, AnOverwriteThatFitsOnceReplacesTheOldFile) {
  if (SmallDisk::Folder().empty()) return SmallDisk::RunAgain(folder_.path().toStdString(), "5m");
  Start();
  myglobal::Pref.SameFileName = 2;
  const std::string name = SmallDisk::Folder() + "/o.bin";
  ASSERT_TRUE(test::WriteAll(name, test::RandomBytes(0, 3000000, 71)));
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  const std::string body = test::RandomBytes(0, 3000000, 72);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) { return Plain(head, body); });
  EXPECT_EQ(Run(server.Url("/o.bin")), "OK") << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("o.bin") == body);
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Entries(), QStringList{"o.bin"});
}

// A file larger than the room is told as a full disk on both back ends. A new one leaves what
// came, at the name, marked as the item's partial file; an old file to be overwritten whose room
// would not make the answer fit is never touched.
TEST_P(SmallDiskRoad, AFileThatDoesNotFitIsAFullDisk) {
  if (SmallDisk::Folder().empty()) return SmallDisk::RunAgain(folder_.path().toStdString(), "2m");
  Start();
  const std::string body = test::RandomBytes(0, 3000000, 73);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) { return Plain(head, body); });
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "new");
    const std::string name = SmallDisk::Folder() + "/n.bin";
    const std::string old = test::RandomBytes(0, 1000000, 74);
    if (overwrite) {
      myglobal::Pref.SameFileName = 2;
      ASSERT_TRUE(test::WriteAll(name, old));
    }
    window_->MP_ReadDownloadList(server.Url("/n.bin"), "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_, 60000));
    const std::vector<std::string> results = HistoryResults();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back(), "Error ディスク容量不足") << myglobal::g_ErrorLog;
    EXPECT_EQ(Entries(), QStringList{"n.bin"});
    const std::string part = File("n.bin");
    if (overwrite) {
      EXPECT_TRUE(part == old);
      EXPECT_FALSE(transfer::PartialMark::Owns(pf::FolderItem(name), server.Url("/n.bin")));
    } else {
      EXPECT_GT(part.size(), 0u);
      EXPECT_TRUE(part == body.substr(0, part.size()));
      EXPECT_TRUE(transfer::PartialMark::Owns(pf::FolderItem(name), server.Url("/n.bin")));
    }
    ASSERT_EQ(::unlink(name.c_str()), 0);
  }
}

// A split of 2.4 MB on 3 MB: the join frees each part as it takes it in, so the split takes
// the room of its file once.
TEST_P(SmallDiskRoad, ASplitThatFitsOnceIsJoined) {
  if (SmallDisk::Folder().empty()) return SmallDisk::RunAgain(folder_.path().toStdString(), "3m");
  Start(true);
  const std::string body = test::RandomBytes(0, 2400000, 75);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) { return Plain(head, body); });
  EXPECT_EQ(Run(server.Url("/s.bin")), "OK 分割DL") << myglobal::g_ErrorLog;
  EXPECT_TRUE(File("s.bin") == body);
  EXPECT_EQ(Entries(), QStringList{"s.bin"});
}

// A split of 3 MB on 2 MB: told as a full disk, as over one connection, after the item went on
// over one connection from the front the segments held; what came stays as its partial file.
TEST_P(SmallDiskRoad, ASplitThatDoesNotFitGoesOverOneConnection) {
  if (SmallDisk::Folder().empty()) return SmallDisk::RunAgain(folder_.path().toStdString(), "2m");
  Start(true);
  const std::string body = test::RandomBytes(0, 3000000, 76);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) { return Plain(head, body); });
  EXPECT_EQ(Run(server.Url("/s.bin")), "Error ディスク容量不足") << myglobal::g_ErrorLog;
  EXPECT_NE(myglobal::g_ErrorLog.find("ディスク容量不足: 1接続でダウンロードします"),
            std::string::npos)
      << myglobal::g_ErrorLog;
  EXPECT_EQ(Entries(), QStringList{"s.bin"});
  const std::string part = File("s.bin");
  EXPECT_GT(part.size(), 1000000u);
  EXPECT_TRUE(part == body.substr(0, part.size()));
  EXPECT_TRUE(transfer::PartialMark::Owns(pf::FolderItem(SmallDisk::Folder() + "/s.bin"),
                                          server.Url("/s.bin")));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SmallDiskRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Curl" : "Socket";
                         });

}  // namespace
