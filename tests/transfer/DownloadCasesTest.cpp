#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/SingleTransfer.h"
#include "support/TestCa.h"
#include "transfer/DownloadSocket.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/TransferUrl.h"

// Edge cases of the probe and the single-connection download against loopback servers: split
// and broken answers, redirects across origins, secrets kept out of reports and requests.

namespace {

using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;
using Transfer = test::SingleTransfer;
using test::ReadFile;
using test::WriteFile;
using Events = std::vector<std::string>;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every path below the folder, relative to it.
std::vector<std::string> Tree(const std::string& folder) {
  std::vector<std::string> out;
  QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  const QDir root(QString::fromStdString(folder));
  while (it.hasNext()) out.push_back(root.relativeFilePath(it.next()).toStdString());
  return out;
}

struct Probe {
  InfoDownloadSocket s;
  bool done = false;
  int code = -1;  // -1: DownloadInfo
  std::string url;
  Probe() {
    s.DownloadInfo = [this](InfoDownloadSocket&, double, const std::string&, int,
                            const std::string& u, const std::string&,
                            const std::optional<pf::Date>&) {
      done = true;
      url = u;
    };
    s.DownloadError = [this](InfoDownloadSocket&, int c, const std::string&, const std::string& u,
                             const std::string&, const std::string&) {
      done = true;
      code = c;
      url = u;
    };
  }
  int Run(const std::string& u) {
    s.MP_DownloadStart(u, {}, "", 0, "");
    EXPECT_TRUE(test::RunUntil([&] { return done; }, 5000)) << u;
    return code;
  }
};

std::vector<std::size_t> SingleBytes(const std::string& answer) {
  return std::vector<std::size_t>(answer.size(), 1);
}

TEST(DownloadCases, AnswersSplitIntoSingleBytes) {
  struct Case {
    std::string answer, body;
    std::string start;
    End end;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nabcdef", "abcdef", "Start 6 0 f",
       End::KeepOpen},
      // Without a size the close ends the body.
      {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\nabcdef", "abcdef", "Start -1 0 f", End::Close},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
       "2;ext=\"a;b\"\r\nab\r\nA\r\ncdefghijkl\r\n0\r\nX-Trailer: 1\r\n\r\n",
       "abcdefghijkl", "Start -1 0 f", End::KeepOpen},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(c.answer, SingleBytes(c.answer), 1)}, .end = c.end});
    Transfer t;
    t.s.FileBufferSize = 3;
    EXPECT_EQ(t.Run(server.Url("/f")),
              (Events{"Connected", c.start, "Complete " + std::to_string(c.body.size()), "Error"}))
        << c.answer;
    EXPECT_EQ(t.File("f"), c.body) << c.answer;
  }
}

TEST(DownloadCases, EndingsOfAnAnswer) {
  const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  struct Case {
    std::string name, answer;
    End end;
    Events events;
    std::optional<std::string> file;  // nullopt: no file
  } cases[] = {
      // A close before the size is reached is never a success; the part stays for a resume.
      {"sized close", sized + "01234", End::Close, {"Connected", "Start 10 0 f", "Error"}, "01234"},
      {"sized reset",
       sized + "01234",
       End::Reset,
       {"Connected", "Start 10 0 f", "DownloadError 17 f 接続が切れました"},
       "01234"},
      {"chunked close",
       chunked + "5\r\n01234\r\n",
       End::Close,
       {"Connected", "Start -1 0 f", "Error"},
       "01234"},
      {"unsized reset",
       "HTTP/1.0 200 OK\r\n\r\n01234",
       End::Reset,
       {"Connected", "Start -1 0 f", "Complete 5", "DownloadError 17 f 接続が切れました"},
       "01234"},
      {"empty body",
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
       End::KeepOpen,
       {"Connected", "Start 0 0 f", "Complete 0", "Error"},
       ""},
      {"close before head", "HTTP/1.1 200 OK\r\n", End::Close, {"Connected", "Error"}, {}},
      {"reset before head",
       "HTTP/1.1 200",
       End::Reset,
       {"Connected", "DownloadError 17 f 接続が切れました"},
       {}},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Of(c.answer)}, .end = c.end, .endDelayMs = 100});
    Transfer t;
    EXPECT_EQ(t.Run(server.Url("/f")), c.events) << c.name;
    EXPECT_EQ(QFile::exists(QString::fromStdString(t.Folder() + "/f")), c.file.has_value())
        << c.name;
    if (c.file) {
      EXPECT_EQ(t.File("f"), *c.file) << c.name;
    }
  }
}

TEST(DownloadCases, RefusedAnswers) {
  struct Case {
    std::string answer;
    std::string error;
  } cases[] = {
      {"HTTP/1.1 403 Forbidden\r\n\r\n", "DownloadError 8 f 403 Forbidden"},
      {"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", "DownloadError 9 f 404 Not Found"},
      {"HTTP/1.1 400 Bad\r\n\r\n", "DownloadError 7 f 400 Bad Request"},
      // Nothing was resumed: the 416 makes no file complete.
      {"HTTP/1.1 416 Range\r\n\r\n", "DownloadError 5 f 416 Requested Range Not Satisfiable"},
      {"HTTP/1.1 401 Auth\r\n\r\n", "DownloadError 14 f"},  // no password: no retry
      {"HTTP/1.1 500 Oops\r\n\r\n", "DownloadError 5 f 500 Internal Server Error"},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-2/3\r\n\r\nabc", "DownloadError 0 f"},
      {"SSH-2.0-OpenSSH\r\n", "DownloadError 5 f 不正な応答"},
      // A redirect that names no target is not followed back to the same URL.
      {"HTTP/1.1 302 Found\r\n\r\n", "DownloadError 2 f"},
      {"HTTP/1.1 302 Found\r\nLocation: \r\n\r\n", "DownloadError 2 f"},
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add(Script::Answer(c.answer));
    Transfer t;
    EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", c.error})) << c.answer;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(t.Folder() + "/f"))) << c.answer;
    EXPECT_EQ(server.Connections(), 1) << c.answer;
  }
}

TEST(DownloadCases, RangeNotAskedForIsRefused) {
  const std::string misplaced =
      "HTTP/1.1 206 Partial\r\nContent-Length: 5\r\nContent-Range: bytes 5-9/10\r\n\r\n56789";
  for (bool zeroRange : {false, true}) {
    ScriptedHttpServer server;
    server.Add(Script::Answer(misplaced));
    Transfer t;
    t.s.HTTP11Check = t.s.HTTP11ZeroResume = zeroRange;
    EXPECT_EQ(t.Run(server.Url("/f")), (Events{"Connected", "DownloadError 5 f 不正な応答 (206)"}))
        << zeroRange;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(t.Folder() + "/f"))) << zeroRange;
  }
  // The range asked for is accepted.
  ScriptedHttpServer server;
  server.Add(Script::Answer(
      "HTTP/1.1 206 Partial\r\nContent-Length: 3\r\nContent-Range: bytes 0-2/3\r\n\r\nabc"));
  Transfer t;
  t.s.HTTP11Check = t.s.HTTP11ZeroResume = true;
  EXPECT_EQ(t.Run(server.Url("/f")).back(), "Error");
  EXPECT_EQ(t.File("f"), "abc");
}

TEST(DownloadCases, ResumeAnsweredWithAnotherRangeLeavesThePartAlone) {
  ScriptedHttpServer server;
  server.Add({.replies = {Reply::Of("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n")},
              .end = End::KeepOpen});
  server.Add(
      Script::Answer("HTTP/1.1 206 Partial\r\nContent-Length: 5\r\n"
                     "Content-Range: bytes 0-4/10\r\n\r\n01234"));
  Transfer t;
  test::WritePartial(t.Folder() + "/f", "01234", server.Url("/f"));
  EXPECT_EQ(t.Run(server.Url("/f")).back(), "DownloadError 5 f 不正な応答 (206)");
  EXPECT_EQ(t.File("f"), "01234");
}

// 301, 302, 303 and 307, absolute and relative, a POST body and the referer only on the first
// request; the seventh redirect in a row is refused.
TEST(DownloadCases, RedirectChains) {
  const char* statuses[] = {"301 Moved", "302 Found", "303 See Other", "307 Temporary"};
  for (int hops : {6, 7}) {
    ScriptedHttpServer server;
    for (int i = 0; i < hops; ++i) {
      const std::string next = "h" + std::to_string(i) + "#frag";
      const std::string location = i % 2 ? server.Url("/r/" + next) : next;
      server.Add(Script::Answer("HTTP/1.1 " + std::string(statuses[i % 4]) +
                                "\r\nLocation: " + location + "\r\n\r\n"));
    }
    server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    Transfer t;
    t.s.FormSendText = "a=1";
    const Events e = t.Run(server.Url("/r/start"), "http://ref.example/");
    EXPECT_EQ(server.Connections(), 7) << hops;
    EXPECT_EQ(e.back(), hops == 6 ? "Error" : "DownloadError 16 h5") << hops;
    if (hops == 6) {
      EXPECT_EQ(t.File("h5"), "ok");
    }
    EXPECT_EQ(server.Request(0).substr(0, 20), "POST /r/start HTTP/1");
    EXPECT_TRUE(Has(server.Request(0), "Referer: http://ref.example/\r\n"));
    for (int i = 1; i < 7; ++i) {
      const std::string r = server.Request(i);
      EXPECT_EQ(r.substr(0, 11), "GET /r/h" + std::to_string(i - 1) + " H") << r;
      EXPECT_FALSE(Has(r, "Referer") || Has(r, "Content-Length") || Has(r, "#")) << r;
    }
  }
}

TEST(DownloadCases, PortWithoutPathAsksForTheRoot) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  Transfer t;
  t.s.SaveFilename = "root";
  EXPECT_EQ(t.Run("http://127.0.0.1:" + std::to_string(server.Port())).back(), "Error");
  EXPECT_EQ(server.Request(0).substr(0, 16), "GET / HTTP/1.0\r\n");
}

// Credentials given for one origin and the item's own cookies never go to another, and Basic
// never goes in clear after https.
TEST(DownloadCases, RedirectToAnotherOriginDropsCredentialsAndCookies) {
  const test::TestCa& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  for (bool fromTls : {false, true}) {
    for (bool probe : {false, true}) {
      SCOPED_TRACE(std::string(fromTls ? "https" : "http") + (probe ? " probe" : " download"));
      ScriptedHttpServer first(
          {.tls = fromTls, .certFile = ca.ServerCert(), .keyFile = ca.ServerKey()});
      ScriptedHttpServer second;
      const std::string host = fromTls ? "127.0.0.1" : "localhost";
      const std::string other = "http://" + host + ":" + std::to_string(second.Port()) + "/g";
      first.Add(Script::Answer("HTTP/1.1 302 Found\r\nSet-Cookie: sid=1\r\nLocation: " + other +
                               "\r\n\r\n"));
      second.Add(Script::Answer("HTTP/1.1 401 Auth\r\n\r\n"));
      second.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
      const std::string url = std::string(fromTls ? "https" : "http") +
                              "://user:secret@127.0.0.1:" + std::to_string(first.Port()) + "/f";
      int code = 0;
      if (probe) {
        Probe p;
        p.s.CaFile = ca.CaCert();
        p.s.SetCookie = {"own=1"};
        code = p.Run(url);
      } else {
        Transfer t;
        t.s.CaFile = ca.CaCert();
        t.s.SetCookie = {"own=1"};
        const Events e = t.Run(url);
        code = Has(e.back(), "DownloadError 14") ? 14 : -2;
      }
      EXPECT_EQ(code, 14);  // the 401 finds no credentials to retry with
      EXPECT_TRUE(Has(first.Request(0), "Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"));
      EXPECT_TRUE(Has(first.Request(0), "own=1"));
      const std::string req = second.Request(0);
      EXPECT_FALSE(Has(req, "Authorization") || Has(req, "own=1")) << req;
      // A cookie belongs to its host, whatever the port or scheme.
      EXPECT_EQ(Has(req, "sid=1"), fromTls) << req;
      EXPECT_EQ(second.Connections(), 1);
    }
  }
}

TEST(DownloadCases, NoCredentialsInReportsOrFolderNames) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.1 302 Found\r\nLocation: /x/y/missing\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 404 Not Found\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 404 Not Found\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  const std::string url =
      "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/x/y/f";
  Transfer t;
  t.Run(url);
  EXPECT_EQ(t.errorUrl, server.Url("/x/y/missing"));
  Probe p;
  EXPECT_EQ(p.Run(url), 9);
  EXPECT_EQ(p.url, server.Url("/x/y/f"));
  // A folder mode made from the URL's host part.
  t.s.DirectorySave = 1;
  EXPECT_EQ(t.Run(url).back(), "Error");
  for (const std::string& path : Tree(t.Folder())) EXPECT_FALSE(Has(path, "secret")) << path;
  EXPECT_EQ(t.File("127.0.0.1_" + std::to_string(server.Port()) + "/x/y/f"), "x");
}

TEST(DownloadCases, LineBreaksNeverReachTheRequest) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  Transfer t;
  t.s.MP_DownloadStart(server.Url("/p\r\nEvil: 5"), pf::FolderItem(t.Folder()), "", 0, "");
  EXPECT_TRUE(test::RunUntil([&] { return t.ended; }));
  EXPECT_EQ(t.events, (Events{"DownloadError 2 "}));  // refused before any connection
  EXPECT_EQ(server.Connections(), 0);
  t.s.UserAgent = "ua\r\nEvil: 1";
  t.s.SetCookie = {"c=1\r\nEvil: 2", "d=2\n\nEvil: 3"};
  t.s.CustomHeaderCheck = true;
  t.s.CustomHeaderUse[0] = t.s.CustomHeaderUse[1] = t.s.CustomHeaderUse[2] = true;
  // A slot may hold several lines, but never the empty line that would end the head.
  t.s.CustomHeader[2] = "X-A: 1\r\n\r\nX-B: 2";
  EXPECT_EQ(t.Run(server.Url("/p%0d%0aEvil:%205"), "http://r/\r\nEvil: 6").back(), "Error");
  const std::string req = server.Request(0);
  EXPECT_FALSE(Has(req, "\nEvil")) << req;
  EXPECT_EQ(req.find("\r\n\r\n"), req.size() - 4) << req;  // one end of the head, at the end
  EXPECT_TRUE(Has(req, "\r\nX-A: 1\r\nX-B: 2\r\n")) << req;
  EXPECT_TRUE(Has(req, "\r\nUser-Agent: uaEvil: 1\r\n")) << req;
}

TEST(DownloadCases, RequestTargetsAndHostLines) {
  struct Case {
    std::string url, target, hostLine;
    int port;
  } cases[] = {
      {"http://h:8080", "/", "h:8080", 8080},
      {"http://h:80/a?b", "/a?b", "h", 80},
      {"https://h/a", "/a", "h", 443},
      {"https://h:80/a", "/a", "h:80", 80},
      {"http://u:p@[::1]:81/#x", "/", "[::1]:81", 81},
  };
  for (const Case& c : cases) {
    transfer::TransferUrl t;
    ASSERT_FALSE(t.Prepare(c.url, "", 0)) << c.url;
    EXPECT_EQ(t.target, c.target) << c.url;
    EXPECT_EQ(t.hostLine, c.hostLine) << c.url;
    EXPECT_EQ(t.connectPort, c.port) << c.url;
  }
  transfer::TransferUrl t;
  EXPECT_EQ(t.Prepare("http://h", "", 0), transfer::DownloadErrorCode::BadUrl);
  EXPECT_EQ(t.Prepare("file:///etc/passwd", "", 0), transfer::DownloadErrorCode::BadUrl);
}

TEST(DownloadCases, FolderModeResumeStaysInTheLayoutFolder) {
  ScriptedHttpServer server;
  server.Add({.replies = {Reply::Of("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n")},
              .end = End::KeepOpen});
  server.Add(
      Script::Answer("HTTP/1.1 206 Partial\r\nContent-Length: 6\r\n"
                     "Content-Range: bytes 4-9/10\r\n\r\n456789"));
  Transfer t;
  const std::string sub = "127.0.0.1_" + std::to_string(server.Port()) + "/a";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(t.Folder() + "/" + sub)));
  test::WritePartial(t.Folder() + "/" + sub + "/f", "0123", server.Url("/a/f"));
  t.s.DirectorySave = 1;
  EXPECT_EQ(t.Run(server.Url("/a/f")),
            (Events{"Connected", "Connected", "Start 10 4 f", "Complete 10", "Error"}));
  EXPECT_EQ(t.File(sub + "/f"), "0123456789");
  EXPECT_EQ(Tree(t.Folder()),
            (std::vector<std::string>{sub.substr(0, sub.find('/')), sub, sub + "/f"}));
}

TEST(DownloadCases, CertificateForAnotherHostIsRefused) {
  const test::TestCa& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer server(
      {.tls = true, .certFile = ca.WrongHostCert(), .keyFile = ca.WrongHostKey()});
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  server.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"));
  Transfer t;
  t.s.CaFile = ca.CaCert();
  EXPECT_EQ(t.Run(server.Url("/f")).back(),
            "DownloadError 17 f SSL接続エラー (証明書のホスト名不一致)");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(t.Folder() + "/f")));
  Probe p;
  p.s.CaFile = ca.CaCert();
  EXPECT_EQ(p.Run(server.Url("/f")), 17);
}

TEST(DownloadCases, NginxCompleteFileAndMissingFile) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "no nginx";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/done.bin", 5000));
  Transfer t;
  test::WritePartial(t.Folder() + "/done.bin", test::RandomBytes(5000), nginx.Url("/done.bin"));
  t.s.HTTP11Check = true;
  // The resume of a file already whole is refused by the server as a range past its end.
  EXPECT_EQ(t.Run(nginx.Url("/done.bin")),
            (Events{"Connected", "Connected",
                    "DownloadError 6 done.bin 416 Requested Range Not Satisfiable"}));
  EXPECT_TRUE(t.File("done.bin") == test::RandomBytes(5000));
  t.s.HTTP11Check = true;
  EXPECT_EQ(t.Run(nginx.Url("/none.bin")),
            (Events{"Connected", "DownloadError 9 none.bin 404 Not Found"}));
  Probe p;
  p.s.HTTP11Check = true;
  EXPECT_EQ(p.Run(nginx.Url("/done.bin")), -1);
}

}  // namespace
