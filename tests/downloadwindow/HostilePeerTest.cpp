// Misbehaving servers, end to end through a real headless download window: each URL goes into
// the queue and the outcome is judged by what is left on disk. An answer either gives the right
// file, or fails cleanly: an "Error" history line and error-log line, never "OK", no file but a
// true prefix of the real body, and nothing written outside the download folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "platform/net/TCPSocket.h"
#include "support/Deflated.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"
#include "support/GzipBombServer.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCa.h"
#include "transfer/PartialMark.h"

namespace {

using test::ReadAll;
using test::WriteAll;

using test::End;
using test::Reply;
using test::Script;

// 100 bytes that no answer head or error page looks like.
std::string Truth() {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('A' + (i * 7) % 26);
  return s;
}

std::string Head(const std::string& status, const std::string& fields) {
  return "HTTP/1.1 " + status + "\r\n" + fields + "\r\n";
}

std::string Sized(const std::string& body, const std::string& extra = "") {
  return Head("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n" + extra) + body;
}

// The same gzip stream of 640 bytes of text, whole and cut short.
const std::string kGzip(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x2b\xc8\x49\xcc\xcc\x53\x28\x49\xad\x28\x51\x48"
    "\x4a\xcd\xc8\xcc\x4b\x51\x48\x54\x48\xaf\xca\x2c\x50\x48\xce\x4f\xc9\xcc\x4b\xe7\x2a\x18"
    "\x95\x1f\x95\xa7\xa1\x3c\x00\x7b\xc0\x96\x09\x80\x02\x00\x00",
    59);
std::string GzipPlain() {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "plain text behind a gzip coding\n";
  return s;
}

// The time-out of a case that is not about one: it only ends a hang.
constexpr int kHangSeconds = 60;

struct Case {
  std::string name;
  std::vector<Script> scripts;  // one per connection, in order; the last one also answers the rest
  std::string truth;            // the real file
  std::optional<std::string> saved;  // the file that must arrive under `name`; nullopt: a failure
  std::string partial = "";          // a part of the file already in the folder
  bool socketsOnly = false;  // curl's low-speed check takes some seconds more than the time-out
  std::string result = "";   // the failure's history result, when it matters
};

class HostilePeer : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Folder())));
    prefa& p = myglobal::Pref;
    p.DLFolder = Folder();
    p.Retry = 0;
    p.ReTryTimerTicks = 20;
    // Only a stall is ended by the time-out (see Judge); no other case may depend on how fast
    // a loaded machine answers.
    p.TimeOut = kHangSeconds;
    p.HTTP11Connection = 1;
    p.Log_kiroku = 1;
    p.ErrorLogCheck = 1;
    p.DownloadBufferSize = 64;
    window_ = Open();
    ASSERT_TRUE(window_);
  }

  // Runs `body` with the window's own sockets, then through curl ("cURL" ticked).
  void ForEachBackEnd(const std::function<void()>& body) {
    for (bool curl : {false, true}) {
      SCOPED_TRACE(curl ? "curl" : "sockets");
      window_->CheckBox2->SetValue(curl);
      body();
    }
    window_->CheckBox2->SetValue(false);
  }

  // A window that splits: every item is probed before its download.
  void Probed() {
    myglobal::Pref.bunkatuDL = 1;
    myglobal::Pref.BunkatsuMaeCheck = 1;
    window_->Close();
    window_ = Open();
    ASSERT_TRUE(window_);
  }

  std::string Root() const { return root_.path().toStdString(); }
  std::string Folder() const { return Root() + "/dl"; }

  bool Run(const std::string& url, int timeoutMs = 120000) {
    window_->MP_ReadDownloadList(url + "\r", "", false);
    window_->PushButton1->Push();
    return test::RunUntil(
        [&] {
          return !window_->MP_QueueRunning() && window_->EditField1->Text().empty() &&
                 window_->PushButton1->Caption() == "ダウンロード";
        },
        timeoutMs);
  }

  // The result field of every history line.
  std::vector<std::string> Results() const {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    std::vector<std::string> r;
    if (logs.IsNil()) return r;
    const QString text = QString::fromStdString(ReadAll(logs.Child("backuplog.txt").NativePath()));
    for (const QString& line : text.split(QRegularExpression("[\r\n]"), Qt::SkipEmptyParts))
      r.push_back(line.section('\t', 1, 1).toStdString());
    return r;
  }

  void ForgetHistory() const {
    const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
    if (!logs.IsNil())
      QFile::remove(QString::fromStdString(logs.Child("backuplog.txt").NativePath()));
    myglobal::g_ErrorLog.clear();
  }

  // Every entry below `folder`, relative to it.
  static std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> out;
    QDirIterator it(QString::fromStdString(folder),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir top(QString::fromStdString(folder));
    while (it.hasNext()) out.push_back(top.relativeFilePath(it.next()).toStdString());
    return out;
  }

  void Reset() {
    QDir(QString::fromStdString(Folder())).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Folder())));
    ForgetHistory();
  }

  // Runs one case and judges it.
  void Judge(const Case& c, const std::string& path = "/f.bin") {
    SCOPED_TRACE(c.name);
    Reset();
    // A server that holds its connection open unfinished is ended by the time-out alone.
    const bool stalls = std::any_of(c.scripts.begin(), c.scripts.end(),
                                    [](const Script& s) { return s.end == End::KeepOpen; });
    myglobal::Pref.TimeOut = stalls ? 1 : kHangSeconds;
    const std::string file = path.substr(path.rfind('/') + 1);
    test::ScriptedHttpServer server;
    for (size_t i = 0; i + 1 < c.scripts.size(); ++i) server.Add(c.scripts[i]);
    server.SetFallback(c.scripts.back());
    if (!c.partial.empty()) {  // left by an earlier try of the item
      ASSERT_TRUE(WriteAll(Folder() + "/" + file, c.partial));
      ASSERT_TRUE(
          transfer::PartialMark::Set(pf::FolderItem(Folder() + "/" + file), server.Url(path)));
    }
    ASSERT_TRUE(Run(server.Url(path)));
    const std::vector<std::string> results = Results();
    // A broken connection ends its item with the status text alone, unlogged.
    if (results.empty() && !c.saved) {
      EXPECT_EQ(window_->StaticText4->Text(), "Socket Error");
    } else {
      ASSERT_EQ(results.size(), 1u) << myglobal::g_ErrorLog;
    }
    if (c.saved) {
      EXPECT_EQ(results[0].rfind("OK", 0), 0u) << results[0] << "\n" << myglobal::g_ErrorLog;
      EXPECT_EQ(Tree(Folder()), std::vector<std::string>{file});
      EXPECT_EQ(ReadAll(Folder() + "/" + file), *c.saved);
    } else {
      if (!c.result.empty()) {
        EXPECT_EQ(results, std::vector<std::string>{c.result});
      }
      if (!results.empty()) {
        EXPECT_EQ(results[0].rfind("Error", 0), 0u) << results[0];
        EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - " + server.Url(path)),
                  std::string::npos)
            << myglobal::g_ErrorLog;
      }
      for (const std::string& left : Tree(Folder())) {
        const std::string bytes = ReadAll(Folder() + "/" + left);
        EXPECT_TRUE(left == file && c.truth.compare(0, bytes.size(), bytes) == 0 &&
                    bytes.size() <= c.truth.size())
            << "left behind: " << left << " = " << bytes.substr(0, 80);
      }
    }
    EXPECT_EQ(Tree(Root()).front(), "dl");
    for (const std::string& e : Tree(Root()))
      EXPECT_TRUE(e == "dl" || e.rfind("dl/", 0) == 0 || e == "secret.txt") << e;
  }

  QTemporaryDir root_;
  pf::Ref<DownloadWindow> window_;
};

// Bodies whose framing lies, breaks or never ends.
TEST_F(HostilePeer, FramingLiesStallsAndResets) {
  const std::string t = Truth();
  const std::string half = t.substr(0, 50);
  const std::string sized = Head("200 OK", "Content-Length: 100\r\n");
  const std::string chunked = Head("200 OK", "Transfer-Encoding: chunked\r\n");
  std::string endless = "HTTP/1.1 200 OK\r\n";
  while (endless.size() < 300 * 1024) endless += "X-Filler: 0123456789\r\n";
  auto answer = [](const std::string& bytes, End end = End::Close) {
    return Script::Answer(bytes, end);
  };
  const std::vector<Case> cases = {
      {"longer Content-Length than the body, then a close", {answer(sized + half)}, t, {}},
      {"shorter Content-Length than the body",
       {answer(Head("200 OK", "Content-Length: 50\r\n") + t)},
       t,
       half},
      {"two Content-Length headers that disagree",
       {answer(Head("200 OK", "Content-Length: 50\r\nContent-Length: 100\r\n") + t)},
       t,
       {}},
      {"a chunk size that is no number", {answer(chunked + "zz\r\n" + t + "\r\n0\r\n\r\n")}, t, {}},
      {"an overlong chunk size line",
       {answer(chunked + std::string(40, '0') + "64\r\n" + t + "\r\n0\r\n\r\n")},
       t,
       {}},
      {"a chunk larger than any file", {answer(chunked + "7fffffffffffffff\r\n" + t)}, t, {}},
      {"no last chunk before the close", {answer(chunked + "32\r\n" + half + "\r\n")}, t, {}},
      {"a header line of 300 KB",
       {answer(Head("200 OK", "X-Long: " + std::string(300 * 1024, 'a') + "\r\n") + t)},
       t,
       {}},
      {"headers without end",
       {{.replies = {Reply::Chunks(endless, std::vector<std::size_t>(300, 1024))},
         .end = End::KeepOpen}},
       t,
       {}},
      {"a head that drips in",
       {{.replies = {Reply::Chunks(endless, std::vector<std::size_t>(200, 1), 300)},
         .end = End::KeepOpen}},
       t,
       {}},
      {"a stall in the middle of the body", {answer(sized + half, End::KeepOpen)}, t, {}, "", true},
      {"a reset in the middle of the body", {answer(sized + half, End::Reset)}, t, {}},
  };
  ForEachBackEnd([&] {
    for (const Case& c : cases)
      if (!c.socketsOnly || !window_->CheckBox2->Value()) Judge(c);
  });
}

// A resume from the 50 bytes already saved, answered with ranges that are not what was asked.
TEST_F(HostilePeer, RangeLiesOnAResume) {
  const std::string t = Truth();
  const std::string half = t.substr(0, 50);
  auto partial = [&](const std::string& range, const std::string& body) {
    return Script::Answer(Head("206 Partial Content",
                               "Content-Range: bytes " + range +
                                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                          body);
  };
  // The first request asks for the whole file and finds the part; the second asks for the rest.
  const Script first = Script::Answer(Sized(t));
  const std::vector<Case> cases = {
      {"the rest, as asked", {first, partial("50-99/100", t.substr(50))}, t, t, half},
      {"a range from the wrong start", {first, partial("0-49/100", half)}, t, {}, half},
      {"a range of another total", {first, partial("50-99/200", t.substr(50))}, t, {}, half},
      {"a range that stops short", {first, partial("50-79/100", t.substr(50, 30))}, t, {}, half},
      {"a Content-Length that is not the range's",
       {first, Script::Answer(Head("206 Partial Content",
                                   "Content-Range: bytes 50-99/100\r\nContent-Length: 30\r\n") +
                              t.substr(50))},
       t,
       {},
       half},
      // The whole file instead of the rest rewrites it; it is never appended to the part.
      {"the whole file instead of the rest", {Script::Answer(Sized(t))}, t, t, half},
  };
  for (const Case& c : cases) Judge(c);
}

// Redirects that go round, or lead off to other schemes.
TEST_F(HostilePeer, RedirectsThatLeadNowhere) {
  const std::string t = Truth();
  ASSERT_TRUE(WriteAll(Root() + "/secret.txt", "secret"));
  auto to = [](const std::string& where) {
    return Script::Answer(Head("302 Found", "Location: " + where + "\r\nContent-Length: 0\r\n"));
  };
  const std::vector<Case> cases = {
      {"a loop", {to("/f.bin")}, t, {}},
      {"a loop of two", {to("/g.bin"), to("/f.bin")}, t, {}},
      {"a file URL", {to("file://" + Root() + "/secret.txt")}, t, {}},
      {"another scheme", {to("gopher://127.0.0.1:9/x")}, t, {}},
      {"a script URL", {to("javascript:alert(1)")}, t, {}},
  };
  // Followed by the download itself, and by the probe before it.
  for (bool probe : {false, true}) {
    if (probe) Probed();
    ForEachBackEnd([&] {
      for (const Case& c : cases) Judge(c);
    });
  }
  EXPECT_EQ(ReadAll(Root() + "/secret.txt"), "secret");
}

// Error pages and codings that lie: their bodies are never saved as the file.
TEST_F(HostilePeer, ErrorPagesAndCodingLies) {
  const std::string t = GzipPlain();
  const std::string page = "<html><body>Not here, but this is a decoy</body></html>";
  const std::string decoy =
      "Content-Type: text/html\r\nContent-Disposition: attachment; "
      "filename=\"f.bin\"\r\nContent-Length: " +
      std::to_string(page.size()) + "\r\n";
  // Chunked: a probe's answer it does not keep as the download, which then asks again.
  std::ostringstream chunk;
  chunk << std::hex << t.size();
  const Script ok = Script::Answer(Head("200 OK", "Transfer-Encoding: chunked\r\n") + chunk.str() +
                                   "\r\n" + t + "\r\n0\r\n\r\n");
  Probed();  // a good probe is no licence to the download
  const std::vector<Case> decoys = {
      {"a 404 page", {Script::Answer(Head("404 Not Found", decoy) + page)}, t, {}},
      {"a 500 page after a good probe",
       {ok, Script::Answer(Head("500 Internal Server Error", decoy) + page)},
       t,
       {}},
      {"a 404 page to the download",
       {ok, Script::Answer(Head("404 Not Found", decoy) + page)},
       t,
       {}},
  };
  ForEachBackEnd([&] {
    for (const Case& c : decoys) Judge(c);
  });
  // Codings are undone by both back ends, asked for or not: a server may send gzip unasked.
  const std::vector<Case> codings = {
      {"a gzip stream", {Script::Answer(Sized(kGzip, "Content-Encoding: gzip\r\n"))}, t, t},
      {"plain bytes said to be gzip",
       {Script::Answer(Sized(t, "Content-Encoding: gzip\r\n"))},
       t,
       {}},
      {"a gzip stream cut short",
       {Script::Answer(Sized(kGzip.substr(0, 40), "Content-Encoding: gzip\r\n"))},
       t,
       {}},
      {"a gzip stream cut short by the close",
       {Script::Answer(Head("200 OK", "Content-Encoding: gzip\r\n") + kGzip.substr(0, 40))},
       t,
       {}},
      {"an unknown coding", {Script::Answer(Sized(t, "Content-Encoding: br\r\n"))}, t, {}},
      {"a gzip stream to a resume",
       {Script::Answer(Sized(t)),
        Script::Answer(Head("206 Partial Content",
                            "Content-Encoding: gzip\r\nContent-Range: bytes 100-639/640\r\n"
                            "Content-Length: 59\r\n") +
                       kGzip)},
       t,
       {},
       t.substr(0, 100)},
  };
  ForEachBackEnd([&] {
    for (const Case& c : codings) Judge(c);
  });
  // A header set that asks for codings: the same text arrives through both.
  prefa& p = myglobal::Pref;
  p.CustomHeaderCheck = 1;
  p.CustomHeaderUse = {1, 1, 1, 1, 1, 0, 0, 0};
  p.CustomHeader[4] = "Accept-Encoding: gzip,deflate";
  ForEachBackEnd([&] {
    Reset();
    test::ScriptedHttpServer server;
    server.SetFallback(Script::Answer(Sized(kGzip, "Content-Encoding: gzip\r\n")));
    ASSERT_TRUE(Run(server.Url("/f.txt")));
    EXPECT_EQ(Results(), std::vector<std::string>{"OK"});
    EXPECT_EQ(ReadAll(Folder() + "/f.txt"), t);
    ASSERT_GT(server.Connections(), 0);
    EXPECT_NE(
        server.Request(server.Connections() - 1).find("\r\nAccept-Encoding: gzip,deflate\r\n"),
        std::string::npos);
  });
}

// Answers curl takes for a success, or follows without end, judged as the sockets judge them.
TEST_F(HostilePeer, EndingsBothBackEndsJudgeAlike) {
  const std::string t = Truth();
  const auto part = [&](const std::string& range, const std::string& body) {
    return Script::Answer(Head("206 Partial Content",
                               "Content-Range: bytes " + range +
                                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
                          body);
  };
  const Script complete =
      Script::Answer(Head("416 Requested Range Not Satisfiable",
                          "Content-Range: bytes */100\r\nContent-Length: 0\r\n"));
  const std::vector<Case> cases = {
      {"a 204",
       {Script::Answer(Head("204 No Content", ""))},
       t,
       {},
       "",
       false,
       "Error 不正な応答 (204)"},
      {"a 206 for another range",
       {part("50-99/100", t.substr(50))},
       t,
       {},
       "",
       false,
       "Error 不正な応答 (206)"},
      {"a 206 that stops short of the end",
       {part("0-49/100", t.substr(0, 50))},
       t,
       {},
       "",
       false,
       "Error 不正な応答 (206)"},
      {"a 206 for the whole file", {part("0-99/100", t)}, t, t},
      // The file is whole but still marked: its resume is answered "nothing left".
      {"a 416 on a complete file",
       {Script::Answer(Sized(t)), complete},
       t,
       {},
       t,
       false,
       "Error 同一ファイル存在"},
  };
  ForEachBackEnd([&] {
    for (const Case& c : cases) {
      Judge(c);
      if (!c.partial.empty()) {
        EXPECT_EQ(ReadAll(Folder() + "/f.bin"), c.partial) << c.name;
      }
    }
    // A loop behind a good probe: as many requests as the sockets make, then the same error.
    Reset();
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      if (head.rfind("HEAD ", 0) == 0) return Script::Answer(Sized(t));
      return Script::Answer(Head("302 Found", "Location: /f.bin\r\nContent-Length: 0\r\n"));
    });
    ASSERT_TRUE(Run(server.Url("/f.bin")));
    EXPECT_EQ(Results(), std::vector<std::string>{"Error リダイレクト数制限"});
    int gets = 0;
    for (int k = 0; k < server.Connections(); ++k)
      gets += server.Request(k).rfind("GET ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(gets, 7);
  });
  // The same answers behind a probe of their own. The probe takes the first answer, and both
  // back ends keep it as the download of a small file: they judge as without a probe.
  Probed();
  ForEachBackEnd([&] {
    for (const Case& c : cases) Judge(c);
  });
}

// 4 GiB of zeros in about 4 MB of gzip: both back ends stop soon after the first 4 MiB, with
// the error's lines, and leave nothing behind. A decoded file the disk cannot hold fails too.
TEST_F(HostilePeer, AGzipBombStopsEarly) {
  test::GzipBombServer bomb(4ull << 30);
  ASSERT_TRUE(bomb.Ok());
  std::string text;
  for (unsigned i = 0; text.size() < 3u << 20; ++i) text += std::to_string(i * 2654435761u) + '\n';
  const std::string coded = test::Deflated(text);
  ForEachBackEnd([&] {
    {
      // No file may pass 64 MiB: a write beyond fails, and the item would end another way.
      const test::FileSizeLimit limit(64u << 20);
      Reset();
      myglobal::Pref.Retry = 2;
      const int asked = bomb.Requests();
      ASSERT_TRUE(Run(bomb.Url("/z.txt"), 60000));
      EXPECT_EQ(Results(), std::vector<std::string>{"Error 不正な応答 (展開後のサイズ超過)"});
      // The probe and one transfer: an answer past the bound is never asked for again.
      EXPECT_LE(bomb.Requests() - asked, 2);
      EXPECT_NE(myglobal::g_ErrorLog.find("Download Error - " + bomb.Url("/z.txt")),
                std::string::npos);
      EXPECT_EQ(Tree(Folder()), std::vector<std::string>{});
    }
    const test::FileSizeLimit full(2u << 20);  // the coded bytes fit, the text does not
    Judge({"a text the disk cannot hold decoded",
           {Script::Answer(Sized(coded, "Content-Encoding: gzip\r\n"))},
           text,
           {},
           "",
           false,
           "Error ダウンロードファイル不明"});
  });
  // Overwriting: a buffer that holds the decoded bytes past the bound before any write never
  // touched the old file, so the old file stays.
  const test::FileSizeLimit limit(64u << 20);
  Reset();
  myglobal::Pref.SameFileName = 2;
  myglobal::Pref.DownloadBufferSize = 8192;
  ASSERT_TRUE(WriteAll(Folder() + "/z.txt", "old"));
  ASSERT_TRUE(Run(bomb.Url("/z.txt"), 60000));
  EXPECT_EQ(Results(), std::vector<std::string>{"Error 不正な応答 (展開後のサイズ超過)"});
  EXPECT_EQ(ReadAll(Folder() + "/z.txt"), "old");
}

// A certificate that cannot be trusted, or no TLS at all, says why on both back ends.
TEST_F(HostilePeer, CertificateFaultsNameTheirCause) {
  const test::TestCa& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ASSERT_TRUE(pf::TCPSocket::AddTrustedCaFile(ca.CaCert()));
  ::setenv("CURL_CA_BUNDLE", ca.CaCert().c_str(), 1);
  const struct {
    std::string name, cert, key, result;
  } cases[] = {
      {"expired", ca.ExpiredCert(), ca.ExpiredKey(), "SSL接続エラー (証明書の期限切れ)"},
      {"self-signed", ca.SelfSignedCert(), ca.SelfSignedKey(), "SSL接続エラー (自己署名証明書)"},
      {"for another host", ca.WrongHostCert(), ca.WrongHostKey(),
       "SSL接続エラー (証明書のホスト名不一致)"},
      {"no TLS on the port", "", "", "SSL接続エラー (ハンドシェイク失敗)"},
  };
  ForEachBackEnd([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      Reset();
      test::ScriptedHttpServer server(
          {.tls = !c.cert.empty(), .certFile = c.cert, .keyFile = c.key});
      // A plain server answers the TLS hello with an HTTP error, as web servers do.
      server.SetFallback(
          c.cert.empty()
              ? Script{.replies = {{.writes = {Head("400 Bad Request", "Content-Length: 0\r\n")},
                                    .wait = Reply::Wait::Nothing}}}
              : Script::Answer(Sized(Truth())));
      const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/f.bin";
      ASSERT_TRUE(Run(url));
      EXPECT_EQ(Results(), std::vector<std::string>{"Error " + c.result});
      EXPECT_EQ(Tree(Folder()), std::vector<std::string>{});
    }
  });
  ::unsetenv("CURL_CA_BUNDLE");
  pf::TCPSocket::ClearTrustedCaFiles();
}

// An FTP server's refusals, which only curl meets, in words of their own.
TEST_F(HostilePeer, FtpRefusalsSayWhat) {
  test::ScriptedHttpServer data;  // where curl's passive connection goes
  const auto reply = [](std::size_t after, std::string line) {
    return Reply{.writes = {std::move(line)}, .wait = Reply::Wait::Bytes, .waitBytes = after};
  };
  const Reply hello{.writes = {"220 ready\r\n"}, .wait = Reply::Wait::Nothing};
  // What curl sends: "USER anonymous", "PASS ftp@example.com", "PWD", "EPSV", "TYPE I",
  // "SIZE missing.bin", each with CR LF.
  const struct {
    std::string name;
    Script script;
    std::string result;
  } cases[] = {
      {"login refused",
       {.replies = {hello, reply(16, "331 password\r\n"), reply(38, "530 Login incorrect\r\n")}},
       "Error ログインが拒否されました"},
      {"file missing",
       {.replies = {hello, reply(16, "331 password\r\n"), reply(38, "230 in\r\n"),
                    reply(43, "257 \"/\"\r\n"),
                    reply(49, "229 passive (|||" + std::to_string(data.Port()) + "|)\r\n"),
                    reply(57, "200 binary\r\n"), reply(75, "550 No such file\r\n")}},
       "Error ファイルが見つかりません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    test::ScriptedHttpServer server;
    server.SetFallback(c.script);
    ASSERT_TRUE(Run("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/missing.bin"));
    EXPECT_EQ(Results(), std::vector<std::string>{c.result});
    EXPECT_EQ(Tree(Folder()), std::vector<std::string>{});
  }
}

// Names the server gives stay one harmless name inside the download folder.
TEST_F(HostilePeer, HostileNamesStayOneNameInTheFolder) {
  const std::string t = Truth();
  ASSERT_TRUE(WriteAll(Root() + "/victim", "kept"));
  const std::vector<std::string> names = {
      "../../x",
      "../victim",
      Root() + "/victim",
      "a/b",
      "..",
      ".",
      std::string("a\0b", 3),
      "a\x01\x1b[31mb\x7f",
      "a\r\nX-Evil: 1",
      std::string(600, 'n') + ".bin",
      "\\..\\victim",
      "",
  };
  std::vector<std::pair<std::string, std::string>> given;  // the URL's path, the disposition
  for (const std::string& name : names)
    given.push_back({"/get", "attachment; filename=\"" + name + "\""});
  given.push_back({"/get", "attachment; filename*=UTF-8''..%2F..%2Fvictim"});
  given.push_back({"/get", "attachment; filename*=UTF-8''%2E%2E"});
  given.push_back({"/get", "attachment; filename*=UTF-8''a%00b%0D%0A"});
  given.push_back({"/..%2F..%2Fvictim", ""});
  given.push_back({"/%2E%2E", ""});
  ForEachBackEnd([&] {
    for (const auto& [path, disposition] : given) {
      SCOPED_TRACE(path + " " + disposition.substr(0, 60));
      Reset();
      test::ScriptedHttpServer server;
      server.SetFallback(Script::Answer(
          Sized(t, disposition.empty() ? "" : "Content-Disposition: " + disposition + "\r\n")));
      ASSERT_TRUE(Run(server.Url(path)));
      EXPECT_EQ(ReadAll(Root() + "/victim"), "kept");
      for (const std::string& e : Tree(Root()))
        EXPECT_TRUE(e == "dl" || e.rfind("dl/", 0) == 0 || e == "victim") << e;
      const std::vector<std::string> results = Results();
      const std::vector<std::string> tree = Tree(Folder());
      ASSERT_EQ(results.size(), 1u);
      // curl refuses a head with a NUL byte in it: a broken answer, written down, nothing saved.
      if (results[0].rfind("Error", 0) == 0) {
        EXPECT_EQ(results[0], "Error " + window_->StaticText4->Text());
        EXPECT_NE(myglobal::g_ErrorLog.find(window_->StaticText4->Text()), std::string::npos);
        EXPECT_TRUE(tree.empty());
        continue;
      }
      EXPECT_EQ(results[0].rfind("OK", 0), 0u) << results[0];
      ASSERT_EQ(tree.size(), 1u);
      const std::string& saved = tree[0];
      EXPECT_EQ(ReadAll(Folder() + "/" + saved), t);
      EXPECT_LE(saved.size(), 255u);
      EXPECT_TRUE(saved != "." && saved != "..");
      for (const char ch : saved)
        EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f && ch != '/') << saved;
    }
  });
}

// A split download where the server answers one segment's ranges falsely: the item ends with
// the right file, or fails with no file of that name.
TEST_F(HostilePeer, ASegmentThatLies) {
  Probed();
  myglobal::Pref.Retry = 1;
  constexpr int64_t kSize = 600000;
  const std::string t = test::RandomBytes(0, kSize, 31);
  auto ranged = [&](int64_t from, int64_t to, int64_t total, const std::string& body) {
    return Head("206 Partial Content", "Content-Range: bytes " + std::to_string(from) + "-" +
                                           std::to_string(to) + "/" + std::to_string(total) +
                                           "\r\nContent-Length: " + std::to_string(body.size()) +
                                           "\r\n") +
           body;
  };
  using Lie = std::function<Script(int64_t from, int64_t to)>;
  const struct {
    std::string name;
    Lie lie;  // the answer to the ranges of the third segment
  } cases[] = {
      {"the truth",
       [&](int64_t a, int64_t b) {
         return Script::Answer(ranged(a, b, kSize, t.substr(a, b - a + 1)));
       }},
      {"another start",
       [&](int64_t a, int64_t b) {
         return Script::Answer(ranged(a + 1, b, kSize, t.substr(a + 1, b - a)));
       }},
      {"another total",
       [&](int64_t a, int64_t b) {
         return Script::Answer(ranged(a, b, kSize + 1, t.substr(a, b - a + 1)));
       }},
      {"the whole file", [&](int64_t, int64_t) { return Script::Answer(Sized(t)); }},
      {"half the range, then a reset",
       [&](int64_t a, int64_t b) {
         return Script::Answer(ranged(a, b, kSize, t.substr(a, b - a + 1))
                                   .substr(0, 200 + static_cast<size_t>(b - a) / 2),
                               End::Reset);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    test::ScriptedHttpServer server;
    server.SetResponder([&](const std::string& head) {
      const size_t at = head.find("Range: bytes=");
      if (at == std::string::npos) return Script::Answer(Sized(t));
      const int64_t from = std::stoll(head.substr(at + 13));
      const size_t dash = head.find('-', at + 13);
      const bool open = head[dash + 1] == '\r';
      const int64_t to = open ? kSize - 1 : std::stoll(head.substr(dash + 1));
      if (from > 200000 && from < 300000) return c.lie(from, to);
      return Script::Answer(ranged(from, to, kSize, t.substr(from, to - from + 1)));
    });
    ASSERT_TRUE(Run(server.Url("/f.bin"), 20000));
    const std::vector<std::string> results = Results();
    ASSERT_LE(results.size(), 1u);
    const bool ok = !results.empty() && results[0].rfind("OK", 0) == 0;
    if (c.name == "the truth") {
      EXPECT_EQ(results, std::vector<std::string>{"OK 分割DL"});
    }
    if (ok) {
      EXPECT_TRUE(ReadAll(Folder() + "/f.bin") == t);
    } else {
      EXPECT_FALSE(QFile::exists(QString::fromStdString(Folder() + "/f.bin"))) << results[0];
    }
    for (const std::string& e : Tree(Root())) EXPECT_TRUE(e == "dl" || e.rfind("dl/", 0) == 0) << e;
  }
}

}  // namespace
