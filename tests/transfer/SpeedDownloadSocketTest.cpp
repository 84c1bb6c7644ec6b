#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/io/BinaryStream.h"
#include "prefs/Pref.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TransferEvents.h"
#include "transfer/SpeedDownloadSocket.h"

namespace {

std::string ReadFile(const pf::FolderItem& file) {
  auto s = pf::BinaryStream::Open(file);
  return s ? s->ReadAll() : std::string();
}

std::string Answer206(const std::string& body, int64_t first, int64_t total) {
  return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
         std::to_string(first + static_cast<int64_t>(body.size()) - 1) + "/" +
         std::to_string(total) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

using Events = test::TransferEvents;

class SegmentSocketTest : public testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    folder_ = pf::FolderItem(dir_.path().toStdString());
  }

  // Segment `id` of a 500-byte file with seg = 100 (starts 1, 101, 201, 301, 401).
  void Configure(SpeedDownloadSocket& s, int id) {
    s.MP_Initialize();
    s.ID = id;
    s.StartFileSize = id == 0 ? 1 : 100 * id + 1;
    s.SegmentSize = id == 4 ? 96 : 100;
    s.FinalSegmentCheck = id == 4;
    s.TrueFileName = s.SaveFileName = "f.bin";
    s.TimeOut = 5000;
  }

  void Start(SpeedDownloadSocket& s, const std::string& url) {
    s.MP_DownloadStart(url, folder_, "", 0, "", "segment" + std::to_string(s.ID));
  }

  pf::FolderItem SegmentFile(int id) const {
    return folder_.Child("~f.bin").Child("segment" + std::to_string(id));
  }

  QTemporaryDir dir_;
  pf::FolderItem folder_;
};

// A fresh segment asks once: the answer it judged is the one it writes.
TEST_F(SegmentSocketTest, RequestsItsRangeOnceAndWritesThatAnswer) {
  const std::string file = test::RandomBytes(0, 500, 5);
  struct Case {
    int id;
    std::string range;
    int64_t first, length;
  } cases[] = {
      {0, "bytes=0-100", 0, 101}, {1, "bytes=101-200", 101, 100}, {4, "bytes=401-", 401, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    test::ScriptedHttpServer server;
    const std::string answer = Answer206(file.substr(c.first, c.length), c.first, 500);
    server.Add(test::Script::Answer(answer));
    SpeedDownloadSocket s;
    Events ev;
    ev.Bind(s);
    Configure(s, c.id);
    Start(s, server.Url("/dir/f.bin?x=1"));
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    const std::string expected = "GET /dir/f.bin?x=1 HTTP/1.1\r\nRange: " + c.range +
                                 "\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                 "\r\nAccept-Language: ja,en-us\r\n\r\n";
    EXPECT_EQ(server.Request(0), expected);
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(ev.log, (std::vector<std::string>{"Connected", "I_DownloadStart", "I_FileSize",
                                                "Complete", "Error"}));
    EXPECT_TRUE(ReadFile(SegmentFile(c.id)) == file.substr(c.first, c.length));
    EXPECT_TRUE(s.OriginalURL().empty());  // idle again
  }
}

TEST_F(SegmentSocketTest, ContinuesAPartialFileAndReportsAWholeOneAtOnce) {
  const std::string file = test::RandomBytes(0, 500, 5);
  ASSERT_TRUE(folder_.Child("~f.bin").CreateAsFolder());
  {
    auto s = pf::BinaryStream::Create(SegmentFile(2));
    ASSERT_TRUE(s && s->Write(file.substr(201, 15)) && s->Close());
    auto whole = pf::BinaryStream::Create(SegmentFile(1));
    ASSERT_TRUE(whole && whole->Write(file.substr(101, 100)) && whole->Close());
  }
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(Answer206(file.substr(201, 100), 201, 500)));
  server.Add(test::Script::Answer(Answer206(file.substr(216, 85), 216, 500)));
  server.Add(test::Script::Answer(Answer206(file.substr(101, 100), 101, 500)));
  SpeedDownloadSocket s;
  Events ev;
  ev.Bind(s);
  Configure(s, 2);
  Start(s, server.Url("/f.bin"));
  ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
  EXPECT_NE(server.Request(0).find("Range: bytes=201-300\r\n"), std::string::npos);
  EXPECT_NE(server.Request(1).find("Range: bytes=216-300\r\n"), std::string::npos);
  EXPECT_EQ(ev.resumeFrom, 15);
  EXPECT_TRUE(ReadFile(SegmentFile(2)) == file.substr(201, 100));

  // Segment 1 already whole: the transfer connection sends nothing and reports completion.
  Events ev1;
  ev1.Bind(s);
  Configure(s, 1);
  Start(s, server.Url("/f.bin"));
  ASSERT_TRUE(test::RunUntil([&] { return ev1.log.size() >= 6; }));
  EXPECT_EQ(ev1.log, (std::vector<std::string>{"Connected", "I_DownloadStart", "I_FileSize",
                                               "Complete", "Error", "Connected"}));
  EXPECT_EQ(ev1.resumeFrom, 0);
  test::RunFor(50);
  EXPECT_EQ(server.Request(3), "");
}

TEST_F(SegmentSocketTest, EarlyCloseRaisesErrorAndTheRestartResumes) {
  const std::string file = test::RandomBytes(0, 500, 5);
  const std::string part = file.substr(101, 100);
  const std::string full = Answer206(part, 101, 500);
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(full.substr(0, full.size() - 60)));  // cut after 40 bytes
  server.Add(test::Script::Answer(full));  // the restart's check connection asks afresh
  server.Add(test::Script::Answer(Answer206(part.substr(40), 141, 500)));
  SpeedDownloadSocket s;
  Events ev;
  int restarts = 0;
  ev.Bind(s);
  s.Error = [&](pf::TCPSocket&) {
    ev.log.push_back("Error");
    if (ev.log.size() > 1 && ev.log[ev.log.size() - 2] == "Complete") return;
    ++restarts;
    const int64_t start = s.StartFileSize;
    Configure(s, 1);
    s.StartFileSize = start;
    Start(s, server.Url("/f.bin"));
  };
  Configure(s, 1);
  Start(s, server.Url("/f.bin"));
  ASSERT_TRUE(test::RunUntil(
      [&] { return ev.log.size() >= 2 && ev.log[ev.log.size() - 2] == "Complete"; }, 8000))
      << testing::PrintToString(ev.log) << server.Request(1) << "|" << server.Request(2);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(ev.resumeFrom, 40);
  EXPECT_NE(server.Request(1).find("Range: bytes=101-200\r\n"), std::string::npos);
  EXPECT_NE(server.Request(2).find("Range: bytes=141-200\r\n"), std::string::npos);
  EXPECT_TRUE(ReadFile(SegmentFile(1)) == part);
}

TEST_F(SegmentSocketTest, AnswersThatWouldWriteWrongBytesFail) {
  const std::string file = test::RandomBytes(0, 500, 5);
  struct Case {
    std::string name;
    std::string answer;
    int code;
  } cases[] = {
      {"200 to a range", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + file, 5},
      {"206 from elsewhere", Answer206(file.substr(0, 100), 0, 500), 5},
      {"206 without length",
       "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 101-200/500\r\n\r\n", 0},
      {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 9},
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedHttpServer server;
    server.SetFallback(test::Script::Answer(c.answer));
    SpeedDownloadSocket s;
    Events ev;
    ev.Bind(s);
    Configure(s, 1);
    Start(s, server.Url("/f.bin"));
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    EXPECT_EQ(ev.errors, std::vector<int>{c.code});
    EXPECT_FALSE(SegmentFile(1).Exists());
  }
}

// A segment names the probe's version in If-Range and writes nothing of another one; the
// owner learns how the answer stood, to start the item again or go over one connection.
TEST_F(SegmentSocketTest, NamesTheProbesVersionAndWritesNoOther) {
  using J = transfer::FileVersion::Judgement;
  const std::string file = test::RandomBytes(0, 500, 5);
  const auto tagged = [](std::string answer, const std::string& tag) {
    return answer.insert(answer.find("\r\n") + 2, "ETag: " + tag + "\r\n");
  };
  const std::string part = Answer206(file.substr(101, 100), 101, 500);
  const std::string whole = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + file;
  struct Case {
    std::string name;
    std::string answer;
    J answered;
  } cases[] = {
      {"a part of the version", tagged(part, "\"v1\""), J::Same},
      {"a part of another version", tagged(part, "\"v2\""), J::Other},
      {"the whole of another version", tagged(whole, "\"v2\""), J::Other},
      {"the whole of the version", tagged(whole, "\"v1\""), J::Whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedHttpServer server;
    server.SetFallback(test::Script::Answer(c.answer));
    SpeedDownloadSocket s;
    Events ev;
    ev.Bind(s);
    Configure(s, 1);
    s.Version = transfer::FileVersion::FromText("\"v1\"");
    (void)SegmentFile(1).Delete();
    Start(s, server.Url("/f.bin"));
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    EXPECT_NE(server.Request(0).find("\r\nIf-Range: \"v1\"\r\n"), std::string::npos)
        << server.Request(0);
    EXPECT_EQ(s.Answered, c.answered);
    if (c.answered == J::Same) {
      EXPECT_TRUE(ev.errors.empty());
      EXPECT_TRUE(ReadFile(SegmentFile(1)) == file.substr(101, 100));
    } else {
      EXPECT_EQ(ev.errors, std::vector<int>{5});
      EXPECT_FALSE(SegmentFile(1).Exists());
    }
    // Its next start turned away before any answer tells nothing of a version.
    std::string refused;
    {
      test::ScriptedHttpServer gone;
      refused = gone.Url("/f.bin");
    }
    Events again;
    again.Bind(s);
    Configure(s, 1);
    Start(s, refused);
    ASSERT_TRUE(test::RunUntil([&] { return again.Ended(); }));
    EXPECT_EQ(s.Answered, J::Same);
  }
}

TEST_F(SegmentSocketTest, FollowsARedirectWithoutReferer) {
  const std::string file = test::RandomBytes(0, 500, 5);
  const std::string answer = Answer206(file.substr(101, 100), 101, 500);
  test::ScriptedHttpServer server;
  server.Add(test::Script::Answer(
      "HTTP/1.1 302 Found\r\nLocation: /real/f.bin\r\nSet-Cookie: k=v; path=/\r\n"
      "Content-Length: 0\r\n\r\n"));
  server.Add(test::Script::Answer(answer));
  server.Add(test::Script::Answer(answer));
  SpeedDownloadSocket s;
  Events ev;
  ev.Bind(s);
  Configure(s, 1);
  s.MP_DownloadStart(server.Url("/old/f.bin"), folder_, "", 0, "http://ref.example/", "segment1");
  ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
  EXPECT_NE(server.Request(0).find("Referer: http://ref.example/\r\n"), std::string::npos);
  EXPECT_EQ(server.Request(1).rfind("GET /real/f.bin HTTP/1.1\r\n", 0), 0u);
  EXPECT_EQ(server.Request(1).find("Referer:"), std::string::npos);
  EXPECT_NE(server.Request(1).find("Cookie: k=v; \r\n"), std::string::npos) << server.Request(1);
  EXPECT_TRUE(ReadFile(SegmentFile(1)) == file.substr(101, 100));
}

// The password in the URL is used for the request only: reports and the segment file's
// comment carry the URL without it.
TEST_F(SegmentSocketTest, UrlCredentialsStayOutOfReportsAndComments) {
  const std::string file = test::RandomBytes(0, 500, 5);
  const std::string full = Answer206(file.substr(101, 100), 101, 500);
  struct Case {
    std::string name;
    std::string transferAnswer;
    bool failed;  // DownloadError, no file
  } cases[] = {
      {"complete", full, false},
      {"cut short", full.substr(0, full.size() - 60), false},  // comment of the opened file only
      {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.Child("~f.bin").NativePath());  // a fresh segment
    test::ScriptedHttpServer server;
    server.Add(test::Script::Answer(c.transferAnswer));
    SpeedDownloadSocket s;
    Events ev;
    ev.Bind(s);
    std::string reportedUrl;
    s.DownloadError = [&](SpeedDownloadSocket&, int code, const std::string&,
                          const std::string& url, const std::string&) {
      ev.log.push_back("DownloadError " + std::to_string(code));
      reportedUrl = url;
    };
    Configure(s, 1);
    s.CommentCheck = 1;
    const std::string port = std::to_string(server.Port());
    Start(s, "http://id:secret@127.0.0.1:" + port + "/f.bin");
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    // The request itself still carries them ("id:secret").
    EXPECT_NE(server.Request(0).find("Authorization: Basic aWQ6c2VjcmV0\r\n"), std::string::npos)
        << server.Request(0);
    const std::string plain = "http://127.0.0.1:" + port + "/f.bin";
    if (c.failed) {
      EXPECT_EQ(reportedUrl, plain);
      EXPECT_FALSE(SegmentFile(1).Exists());
    } else {
      EXPECT_EQ(SegmentFile(1).Comment(), plain);
    }
  }
}

// A handler that starts the segment again from inside the report of a start failure must
// not recurse: the report comes on a later turn.
TEST_F(SegmentSocketTest, StartFailuresArriveOnTheNextTurn) {
  const pf::FolderItem readOnly = folder_.Child("missing");  // no folder to write into
  SpeedDownloadSocket s;
  int reports = 0;
  int depth = 0;
  int maxDepth = 0;
  s.DownloadError = [&](SpeedDownloadSocket&, int code, const std::string&, const std::string&,
                        const std::string&) {
    EXPECT_EQ(code, 3);
    ++reports;
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (reports < 200) {
      Configure(s, 1);
      s.MP_DownloadStart("http://127.0.0.1:9/f.bin", readOnly, "", 0, "", "segment1");
    }
    --depth;
  };
  Configure(s, 1);
  s.MP_DownloadStart("http://127.0.0.1:9/f.bin", readOnly, "", 0, "", "segment1");
  EXPECT_EQ(reports, 0);
  ASSERT_TRUE(test::RunUntil([&] { return reports >= 200; }));
  EXPECT_EQ(maxDepth, 1);

  Events ev;
  ev.Bind(s);
  Configure(s, 1);
  s.MP_DownloadStart("ftp://127.0.0.1/f.bin", folder_, "", 0, "", "segment1");
  s.MP_Initialize();  // a reset before the turn drops the report
  test::RunFor(30);
  EXPECT_TRUE(ev.log.empty());
}

}  // namespace
