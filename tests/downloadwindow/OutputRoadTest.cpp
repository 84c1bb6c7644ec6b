// Answers that real servers send, through a real headless download window on the socket and the
// curl back end, with the same expectations: a server that refuses HEAD, answers that are not
// the file under overwrite, and a link put at the name while the body is on its way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/RandomData.h"
#include "support/RangedAnswer.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/DownloadErrorCode.h"

namespace {

using test::ReadAll;

class OutputRoad : public WindowFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (Curl() && QStandardPaths::findExecutable("curl").isEmpty())
      GTEST_SKIP() << "curl is not installed";
    ASSERT_TRUE(folder_.isValid());
    prefa& p = myglobal::Pref;
    p.DLFolder = Folder();
    p.Retry = 0;
    p.TimeOut = 30;  // only a hang; a case about the time-out sets its own
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.bunkatuDL = 1;
    window_ = Open();
    ASSERT_TRUE(window_);
    window_->CheckBox2->SetValue(Curl());  // "cURL"
  }
  bool Curl() const { return GetParam(); }

  void Clean() {
    QDir(folder_.path()).removeRecursively();
    QDir().mkpath(folder_.path());
    QFile::remove(
        QString::fromStdString(LogModule::MP_HistoryFolder(false).NativePath() + "/backuplog.txt"));
  }
  std::string Folder() const { return folder_.path().toStdString(); }
  std::string File(const std::string& name) const { return ReadAll(Folder() + "/" + name); }
  // Every entry, hidden ones and links included.
  QStringList Entries() const {
    return QDir(folder_.path())
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  void Run(const std::string& url) {
    window_->MP_ReadDownloadList(url, "", false);
    window_->PushButton1->Push();
    ASSERT_TRUE(QueueIdle(*window_));
  }

  QTemporaryDir folder_;
  pf::Ref<DownloadWindow> window_;
};

test::Script HeadOnly(std::size_t size) {
  return test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                              "\r\n\r\n");
}

// Signed storage links and some servers answer HEAD with an error and GET with the file: the
// probe asks again with a GET, single and split alike.
TEST_P(OutputRoad, AServerThatRefusesHeadIsAskedWithGet) {
  struct Case {
    std::string refusal;
    std::size_t size;
    bool getToo = false;  // GET is refused as well
    // The first GET (the probe's) sends its head and then nothing: the probe stops after it.
    bool firstGetStalls = false;
  };
  for (const Case& c :
       {Case{"403 Forbidden", 30000}, Case{"405 Method Not Allowed", 30000, false, true},
        Case{"501 Not Implemented", 30000}, Case{"403 Forbidden", 600000},
        Case{"403 Forbidden", 30000, true}}) {
    const bool split = c.size > 512000;
    SCOPED_TRACE(c.refusal + (split ? " split" : " single") + (c.getToo ? " GET too" : ""));
    Clean();
    const std::string body = test::RandomBytes(0, c.size, 61);
    std::atomic<int> gets{0};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0 || c.getToo)
        return test::Script::Answer("HTTP/1.1 " + c.refusal + "\r\nContent-Length: 0\r\n\r\n");
      if (c.firstGetStalls && ++gets == 1)
        return test::Ranged(
            head, body, [](int64_t) { return 0; }, test::End::KeepOpen);
      return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
    });
    const auto started = std::chrono::steady_clock::now();
    Run(server.Url("/s.bin"));
    // Well before the 5 s time-out that a probe waiting for the body would meet.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    if (c.getToo) {
      EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"Error 403 Forbidden"}))
          << myglobal::g_ErrorLog;
      EXPECT_EQ(Entries(), QStringList{});
      continue;
    }
    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{split ? "OK 分割DL" : "OK"}))
        << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("s.bin") == body);
    EXPECT_EQ(Entries(), QStringList{"s.bin"});
  }
}

// Under overwrite an answer that is not the file leaves the old file as it was: it is replaced
// only once an accepted body has begun.
TEST_P(OutputRoad, AnAnswerThatIsNotTheFileKeepsTheOldFileUnderOverwrite) {
  struct Case {
    std::string answer;
    std::string result;
  };
  const std::string old = test::RandomBytes(0, 10000, 62);
  const std::string body = test::RandomBytes(0, 30000, 63);
  myglobal::Pref.SameFileName = 2;
  for (const Case& c : {
           Case{"HTTP/1.1 204 No Content\r\n\r\n", "Error 不正な応答 (204)"},
           Case{"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/30000\r\n"
                "Content-Length: 100\r\n\r\n" +
                    body.substr(100, 100),
                "Error 不正な応答 (206)"},
       }) {
    SCOPED_TRACE(c.result);
    Clean();
    ASSERT_TRUE(test::WriteAll(Folder() + "/f.bin", old));
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0) return HeadOnly(body.size());
      return test::Script::Answer(c.answer);
    });
    Run(server.Url("/f.bin"));
    EXPECT_EQ(HistoryResults(), (std::vector<std::string>{c.result})) << myglobal::g_ErrorLog;
    EXPECT_TRUE(File("f.bin") == old);
    EXPECT_EQ(Entries(), QStringList{"f.bin"});
  }
}

// Under overwrite a read-only file of the user's is left as it is, and the item fails as a
// file that could not be written, on both back ends. Root writes any file: as root the window runs
// as nobody meanwhile.
TEST_P(OutputRoad, AReadOnlyFileOfTheUsersIsNotOverwritten) {
  const std::string old = "the user's read-only file";
  const std::string body = test::RandomBytes(0, 30000, 65);
  myglobal::Pref.SameFileName = 2;
  Clean();
  const std::string name = Folder() + "/f.bin";
  ASSERT_TRUE(test::WriteAll(name, old));
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
  });
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    ASSERT_EQ(::setegid(65534), 0);
    ASSERT_EQ(::seteuid(65534), 0);
  }
  myglobal::g_ErrorLog.clear();
  window_->MP_ReadDownloadList(server.Url("/f.bin"), "", false);
  window_->PushButton1->Push();
  const bool idle = QueueIdle(*window_);
  if (root) {
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
  }
  ASSERT_TRUE(idle);
  // The history folder is root's: the error log tells the ending.
  EXPECT_NE(myglobal::g_ErrorLog.find("    ダウンロードファイル書込不可"), std::string::npos)
      << myglobal::g_ErrorLog;
  EXPECT_EQ(File("f.bin"), old);
  EXPECT_EQ(Entries(), QStringList{"f.bin"});
  ::chmod(name.c_str(), 0644);
}

// The server sends the head, then waits; meanwhile the name is taken by a link to a file
// outside the folder. The body never reaches that file, and no OK names the link.
TEST_P(OutputRoad, ALinkPutAtTheNameWhileTheHeadWaitsIsNeverWrittenThrough) {
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const std::string victim = outside.path().toStdString() + "/victim";
  const std::string mine = "the user's own file, not the server's";
  const std::string body = test::RandomBytes(0, 30000, 64);
  for (const int policy : {0, 2}) {
    SCOPED_TRACE(policy == 0 ? "a new file" : "an old file overwritten");
    Clean();
    ASSERT_TRUE(test::WriteAll(victim, mine));
    const std::string name = Folder() + "/x.bin";
    if (policy == 2) {
      ASSERT_TRUE(test::WriteAll(name, "old"));
    }
    myglobal::Pref.SameFileName = policy;
    std::atomic<int> gets{0};
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0) return HeadOnly(body.size());
      ++gets;
      // The probe of the sockets is a GET stopped after its head.
      return test::Ranged(
          head, body, [](int64_t) { return INT64_MAX; }, test::End::Close, 1000);
    });
    window_->MP_ReadDownloadList(server.Url("/x.bin"), "", false);
    window_->PushButton1->Push();
    // The download's request is in and its head on the way back.
    ASSERT_TRUE(test::RunUntil([&] { return gets >= (Curl() ? 1 : 2); }, 10000));
    test::RunFor(500);
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    ASSERT_TRUE(QueueIdle(*window_));

    EXPECT_TRUE(ReadAll(victim) == mine);
    const std::vector<std::string> results = HistoryResults();
    ASSERT_EQ(results.size(), 1u);
    // A new file was written under the name and lost it; an old one was never taken.
    EXPECT_EQ(results[0], policy == 0 ? "Error 保存中にファイルが差し替えられました"
                                      : "Error ダウンロードファイル不明")
        << myglobal::g_ErrorLog;
    EXPECT_EQ(Entries(), QStringList{"x.bin"});  // the link, nothing beside it
  }
}

// curl's coded answer is decoded after curl ended: a hard link to a file elsewhere put at the
// name by then gets nothing, new file or overwrite, and stays; the item is an error.
TEST_P(OutputRoad, AHardLinkPutAtTheNameWhileCurlDecodesGetsNothing) {
  if (!Curl()) GTEST_SKIP() << "the sockets decode as the bytes come";
  QTemporaryDir outside;
  const std::string victim = outside.path().toStdString() + "/victim";
  const std::string mine = "the user's own file, not the server's";
  std::string text;
  for (unsigned i = 0; text.size() < 20000000; ++i)
    text += "line " + std::to_string(i * 7919u) + "\n";
  const std::string coded = test::Deflated(text);
  for (const int policy : {0, 2}) {
    SCOPED_TRACE(policy == 0 ? "a new file" : "an old file overwritten");
    Clean();
    ASSERT_TRUE(test::WriteAll(victim, mine));
    const std::string name = Folder() + "/t.txt";
    if (policy == 2) {
      ASSERT_TRUE(test::WriteAll(name, "old"));
    }
    myglobal::Pref.SameFileName = policy;
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      const std::string answer =
          "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
          "Content-Length: " +
          std::to_string(coded.size()) + "\r\n\r\n";
      return test::Script::Answer(head.rfind("HEAD ", 0) == 0 ? answer : answer + coded);
    });
    window_->MP_ReadDownloadList(server.Url("/t.txt"), "", false);
    window_->PushButton1->Push();
    // Every coded byte is in: curl has ended, or is about to.
    ASSERT_TRUE(test::RunUntil(
        [&] {
          struct stat st {};
          return ::stat(name.c_str(), &st) == 0 && st.st_size == static_cast<off_t>(coded.size());
        },
        20000));
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::link(victim.c_str(), name.c_str()), 0);
    ASSERT_TRUE(QueueIdle(*window_));

    EXPECT_TRUE(ReadAll(victim) == mine);
    const std::vector<std::string> results = HistoryResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], "Error " + transfer::NameSwappedText()) << myglobal::g_ErrorLog;
    EXPECT_EQ(Entries(), QStringList{"t.txt"});  // the link, nothing beside it
    ASSERT_EQ(::unlink(name.c_str()), 0);
  }
}

// The default download folder lies inside Documents: with Documents gone, the first item
// makes every missing level and is saved there.
TEST_P(OutputRoad, AMissingDocumentsFolderIsMadeForTheFirstItem) {
  const std::string body = test::RandomBytes(0, 20000, 64);
  test::ScriptedHttpServer server;
  server.SetResponder([&](const std::string& head) {
    return test::Ranged(head, body, [](int64_t) { return INT64_MAX; });
  });
  const std::string downloads = Folder() + "/Documents/Quorvin/Quorvin Downloads";
  myglobal::Pref.DLFolder = downloads;
  Run(server.Url("/d.bin"));
  EXPECT_EQ(HistoryResults(), (std::vector<std::string>{"OK"})) << myglobal::g_ErrorLog;
  EXPECT_TRUE(ReadAll(downloads + "/d.bin") == body);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, OutputRoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Curl" : "Socket";
                         });

}  // namespace
