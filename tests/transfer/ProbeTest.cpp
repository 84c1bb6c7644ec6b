#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCa.h"
#include "transfer/InfoDownloadSocket.h"

namespace {

using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

struct Outcome {
  bool done = false;
  int code = -1;  // -1 = DownloadInfo
  double size = 0;
  std::string name, url, header, reason, page;
  int version = -1;
  int errors = 0;  // the base Error event
};

// A probe whose events are recorded.
struct Probe {
  InfoDownloadSocket s;
  Outcome out;
  Probe() {
    s.DownloadInfo = [this](InfoDownloadSocket&, double size, const std::string& name, int version,
                            const std::string& url, const std::string& header,
                            const std::optional<pf::Date>&) {
      out = {true, -1, size, name, url, header, "", out.page, version, out.errors};
    };
    s.DownloadError = [this](InfoDownloadSocket&, int code, const std::string& name,
                             const std::string& url, const std::string&, const std::string& r) {
      out.done = true;
      out.code = code;
      out.name = name;
      out.url = url;
      out.reason = r;
    };
    s.Soce = [this](InfoDownloadSocket&, const std::string& page) { out.page = page; };
    s.Error = [this](pf::TCPSocket&) { ++out.errors; };
  }
  Outcome Run(const std::string& url, const std::string& proxy = "", int port = 0) {
    s.MP_DownloadStart(url, {}, proxy, port, "http://ref.example/");
    EXPECT_TRUE(test::RunUntil([&] { return out.done; }, 5000)) << url;
    return out;
  }
};

std::string Ok(const std::string& extra = "Content-Length: 5\r\n") {
  return "HTTP/1.1 200 OK\r\n" + extra + "\r\nhello";
}

TEST(Probe, AnswerAndExactRequest) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(
      Ok("Content-Length: 5\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), End::KeepOpen));
  Probe p;
  p.s.UserAgent = "UA/1";
  const Outcome o = p.Run(server.Url("/dir/file.zip?x=1"));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.size, 5);
  EXPECT_EQ(o.version, 1);
  EXPECT_EQ(o.name, "file.zip?x=1");
  EXPECT_EQ(o.header.substr(0, 15), "HTTP/1.1 200 OK");
  EXPECT_EQ(server.Request(0),
            "GET /dir/file.zip?x=1 HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                "\r\nUser-Agent: UA/1\r\nAccept-Language: ja,en-us\r\n"
                "Referer: http://ref.example/\r\n\r\n");
  // The probe closes the connection that answered and reports itself idle.
  EXPECT_TRUE(server.WaitForClientClose(0));
  EXPECT_TRUE(test::RunUntil([&] { return p.out.errors == 1; }));
}

TEST(Probe, StatusesAndFailures) {
  struct Case {
    std::string answer;
    int code;
    std::string reason;
  } cases[] = {
      {"HTTP/1.1 403 Forbidden\r\n\r\n", 8, "403 Forbidden"},
      {"HTTP/1.1 404 Not Found\r\n\r\n", 9, "404 Not Found"},
      {"HTTP/1.1 400 Bad\r\n\r\n", 7, "400 Bad Request"},
      // Nothing was asked from a byte beyond 0: no file is complete by it.
      {"HTTP/1.1 416 Range\r\n\r\n", 5, "416 Requested Range Not Satisfiable"},
      {"HTTP/1.1 503 Busy\r\n\r\n", 5, "503 Service Unavailable"},
      {"<html>not http</html>", 5, "不正な応答"},
      {"HTTP/1.1 304 Not Modified\r\nContent-Location: /x\r\n\r\n", 2, ""},
      {"HTTP/1.1 401 Auth\r\n\r\n", 14, ""},  // no password: no retry
      {"", 17, "接続が切れました"},           // closed before any answer
  };
  for (const Case& c : cases) {
    ScriptedHttpServer server;
    server.Add(Script::Answer(c.answer));
    Probe p;
    const Outcome o = p.Run(server.Url("/f.bin"));
    EXPECT_EQ(o.code, c.code) << c.answer;
    EXPECT_EQ(o.reason, c.reason) << c.answer;
    EXPECT_EQ(o.name, "f.bin");
  }
}

// The failure comes on the next loop turn, never inside the start call.
TEST(Probe, UnusableStartsFailOnTheNextTurn) {
  const std::pair<std::string, int> cases[] = {
      {"ftp://h/x", 2}, {"http://", 2}, {"http://h", 2}, {"http://h\r\n/x", 2}};
  for (const auto& [url, code] : cases) {
    Probe p;
    p.s.MP_DownloadStart(url, {}, "", 0, "");
    EXPECT_FALSE(p.out.done) << url;
    EXPECT_TRUE(test::RunUntil([&] { return p.out.done; })) << url;
    EXPECT_EQ(p.out.code, code) << url;
  }
  Probe p;
  p.s.MP_DownloadStart("http://h/x", {}, "proxy", 0, "");
  EXPECT_TRUE(test::RunUntil([&] { return p.out.done; }));
  EXPECT_EQ(p.out.code, 10);
}

TEST(Probe, PortWithoutPathAsksForRoot) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(Ok()));
  Probe p;
  EXPECT_EQ(p.Run("http://127.0.0.1:" + std::to_string(server.Port())).code, -1);
  EXPECT_EQ(server.Request(0).substr(0, 16), "GET / HTTP/1.0\r\n");
}

TEST(Probe, RelativeRedirectsCarryCookiesOfTheirJar) {
  ScriptedHttpServer server;
  server.Add(
      Script::Answer("HTTP/1.1 302 Found\r\nContent-Location: /wrong\r\n"
                     "location: ../d.html?q=1\r\nSet-Cookie: sid=42; path=/\r\n\r\n"));
  server.Add(Script::Answer("HTTP/1.1 301 Moved\r\nLocation: e.html\r\n\r\n"));
  server.Add(Script::Answer(Ok()));
  Probe p;
  p.s.SetCookie = {"own=1; path=/"};
  const Outcome o = p.Run(server.Url("/a/b/c.html?x=1"));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.url, server.Url("/a/e.html"));
  EXPECT_EQ(o.header.find("HTTP/1.1 302"), 0u);
  EXPECT_NE(o.header.find("HTTP/1.1 301"), std::string::npos);
  EXPECT_NE(server.Request(0).find("Cookie: own=1; \r\n"), std::string::npos);
  const std::string second = server.Request(1);
  EXPECT_EQ(second.substr(0, 25), "GET /a/d.html?q=1 HTTP/1.");
  EXPECT_NE(second.find("Cookie: own=1; sid=42; \r\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("Referer:"), std::string::npos);
  EXPECT_EQ(server.Request(2).substr(0, 15), "GET /a/e.html H");
}

TEST(Probe, RedirectToAnotherOriginDropsCredentialsAndOwnCookies) {
  ScriptedHttpServer first, second;
  const std::string other = "http://localhost:" + std::to_string(second.Port()) + "/f";
  first.Add(Script::Answer("HTTP/1.1 307 Temp\r\nLocation: " + other + "\r\n\r\n"));
  second.Add(Script::Answer(Ok()));
  Probe p;
  p.s.SetCookie = {"own=1"};
  const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(first.Port()) + "/x";
  const Outcome o = p.Run(url);
  EXPECT_EQ(o.code, -1);
  EXPECT_NE(first.Request(0).find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);
  const std::string req = second.Request(0);
  EXPECT_EQ(req.find("Authorization"), std::string::npos) << req;
  EXPECT_EQ(req.find("own=1"), std::string::npos) << req;
  EXPECT_NE(req.find("Host: localhost:" + std::to_string(second.Port()) + "\r\n"),
            std::string::npos);
}

TEST(Probe, SixRedirectsFollowedTheSeventhRefused) {
  for (int hops : {6, 7}) {
    ScriptedHttpServer server;
    for (int i = 0; i < hops; ++i)
      server.Add(
          Script::Answer("HTTP/1.1 303 See\r\nLocation: /h" + std::to_string(i) + "\r\n\r\n"));
    server.Add(Script::Answer(Ok()));
    Probe p;
    const Outcome o = p.Run(server.Url("/start"));
    EXPECT_EQ(o.code, hops == 6 ? -1 : 16) << hops;
    EXPECT_EQ(server.Connections(), hops == 6 ? 7 : 7) << hops;
  }
}

TEST(Probe, RefusedRedirectAndFtpHandOff) {
  {
    ScriptedHttpServer server;
    server.Add(Script::Answer("HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n"));
    Probe p;
    p.s.RedirectKinsi = 1;
    EXPECT_EQ(p.Run(server.Url("/a")).code, 13);
    EXPECT_EQ(server.Connections(), 1);
  }
  ScriptedHttpServer server;
  server.Add(
      Script::Answer("HTTP/1.1 302 Found\r\nLocation: ftp://files.example/pub/file.zip\r\n\r\n"));
  Probe p;
  const Outcome o = p.Run(server.Url("/a"));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.size, -1);
  EXPECT_EQ(o.name, "file.zip");
  EXPECT_EQ(o.version, 0);
  EXPECT_EQ(o.url, "ftp://files.example/pub/file.zip");
}

TEST(Probe, BasicRetryOnceAfter401) {
  for (bool secondRefused : {false, true}) {
    ScriptedHttpServer server;
    server.Add(Script::Answer("HTTP/1.1 401 Auth\r\n\r\n"));
    server.Add(Script::Answer(secondRefused ? "HTTP/1.1 401 Auth\r\n\r\n" : Ok()));
    Probe p;
    p.s.AuthorizationID = "id";
    p.s.AuthorizationPass = "pw";
    p.s.AuthorizationOption = 0;
    const Outcome o = p.Run(server.Url("/a"));
    EXPECT_EQ(o.code, secondRefused ? 14 : -1);
    EXPECT_EQ(server.Request(0).find("Authorization"), std::string::npos);
    EXPECT_NE(server.Request(1).find("Authorization: Basic aWQ6cHc=\r\n"), std::string::npos);
  }
}

TEST(Probe, SizeLimitAndUnknownSize) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(Ok()));
  server.Add(Script::Answer("HTTP/1.0 200 OK\r\n\r\nbody"));
  Probe p;
  p.s.DownloadRestriction = 5;
  EXPECT_EQ(p.Run(server.Url("/a")).code, 12);
  Probe q;
  q.s.DownloadRestriction = 5;
  const Outcome o = q.Run(server.Url("/a"));
  EXPECT_EQ(o.code, -1);  // no size, no limit test
  EXPECT_EQ(o.size, -1);
  EXPECT_EQ(o.version, 0);
}

TEST(Probe, SilentServerTimesOut) {
  ScriptedHttpServer server;
  server.Add({.replies = {Reply::Of("HTTP/1.1 200 OK\r\n")}, .end = End::KeepOpen});
  Probe p;
  p.s.TimeOut = 300;
  EXPECT_EQ(p.Run(server.Url("/a")).code, 11);
}

TEST(Probe, ContentDispositionAndSniffedExtension) {
  ScriptedHttpServer server;
  server.Add(
      Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nContent-Type: image/png\r\n"
                     "Content-Disposition: attachment; filename=\"../../evil\"\r\n\r\n"
                     "\x89PNG\r\n\x1a\n"));
  Probe p;
  p.s.KakuchoshiCheck = true;
  const Outcome o = p.Run(server.Url("/a"));
  EXPECT_EQ(o.name, "__ .. evil.png");
}

TEST(Probe, PlainProxyGetsTheWholeUrl) {
  ScriptedHttpServer proxy;
  proxy.Add(Script::Answer(Ok()));
  Probe p;
  const Outcome o = p.Run("http://u:p@files.example:8080/a/b", "127.0.0.1", proxy.Port());
  EXPECT_EQ(o.code, -1);
  const std::string req = proxy.Request(0);
  EXPECT_EQ(req.substr(0, 46), "GET http://files.example:8080/a/b HTTP/1.0\r\nHo");
  EXPECT_NE(req.find("Host: files.example:8080\r\n"), std::string::npos);
}

TEST(Probe, TlsTrustedAndUntrusted) {
  const test::TestCa& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  for (bool trusted : {true, false}) {
    ScriptedHttpServer server({.tls = true,
                               .certFile = trusted ? ca.ServerCert() : ca.SelfSignedCert(),
                               .keyFile = trusted ? ca.ServerKey() : ca.SelfSignedKey()});
    server.Add(Script::Answer(Ok()));
    Probe p;
    p.s.CaFile = ca.CaCert();
    EXPECT_EQ(p.Run(server.Url("/a")).code, trusted ? -1 : 17);
  }
}

TEST(Probe, PageCaptureDecodesChunksSplitAnywhere) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n3\r\ndef\r\n0\r\n\r\n";
  for (std::size_t cut : {10ul, 48ul, 52ul, 60ul}) {
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(answer, {cut}, 20)}, .end = End::KeepOpen});
    Probe p;
    p.s.p_ContentsCheck = true;
    p.Run(server.Url("/a"));
    EXPECT_TRUE(test::RunUntil([&] { return !p.out.page.empty(); })) << cut;
    EXPECT_EQ(p.out.page, "abcdef") << cut;
  }
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", End::KeepOpen));
  Probe p;
  p.s.p_ContentsCheck = true;
  p.Run(server.Url("/a"));
  EXPECT_TRUE(test::RunUntil([&] { return !p.out.page.empty(); }));
  EXPECT_EQ(p.out.page, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
}

// The page capture ends at its limit whatever the framing: endless chunks neither fill the
// memory nor hold the probe.
TEST(Probe, PageCaptureStopsAtItsLimitForChunkedPagesToo) {
  std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 64; ++i) answer += "10000\r\n" + std::string(0x10000, 'p') + "\r\n";
  ScriptedHttpServer server;
  server.Add(Script::Answer(answer, End::KeepOpen));
  Probe p;
  p.s.p_ContentsCheck = true;
  p.Run(server.Url("/a"));
  ASSERT_TRUE(test::RunUntil([&] { return !p.out.page.empty(); }, 3000));
  EXPECT_GT(p.out.page.size(), InfoDownloadSocket::kPageLimit);
  EXPECT_LT(p.out.page.size(), InfoDownloadSocket::kPageLimit + pf::TCPSocket::kReadBlock);
  EXPECT_EQ(p.out.page.find_first_not_of('p'), std::string::npos);
  EXPECT_TRUE(server.WaitForClientClose(0));
}

}  // namespace
