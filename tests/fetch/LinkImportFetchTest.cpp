// The link-import fetch against loopback servers.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/myglobal.h"
#include "fetch/myHttpSocket.h"
#include "prefs/Pref.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

// What one fetch reported. A code of -1 after done means the page arrived; otherwise code holds
// the error and the texts stay empty.
struct Outcome {
  bool done = false;
  int code = -1;  // -1: URLkanryou
  std::string page, url, cookies;
  int errors = 0, connected = 0;
};

// Drives one myHttpSocket and gathers its callbacks into out. Either URLkanryou or DownloadError
// ends a run, and the two counters do not.
struct LinkImport {
  myHttpSocket s;
  Outcome out;
  LinkImport() {
    s.URLkanryou = [this](myHttpSocket&, const std::string& page, const std::string& url,
                          const std::string& cookies) {
      out.done = true;
      out.page = page;
      out.url = url;
      out.cookies = cookies;
    };
    s.DownloadError = [this](myHttpSocket&, int code) {
      out.done = true;
      out.code = code;
    };
    s.Error = [this](myHttpSocket&) { ++out.errors; };
    s.Connected = [this](myHttpSocket&) { ++out.connected; };
  }
  // Empties out before starting, so nothing of an earlier run on the same socket can end this wait
  // or show up in the result. The returned copy is independent of out, which stays readable until
  // the next run.
  Outcome Run(const std::string& url, int timeoutMs = 5000) {
    out = {};
    s.meso_HttpGet(url, 0, "", "");
    EXPECT_TRUE(test::RunUntil([&] { return out.done; }, timeoutMs)) << url;
    return out;
  }
};

class LinkImportFetch : public ::testing::Test {
 protected:
  // Sets global preferences for each test. With the referer rule "Server", MP_RefererSet cuts a
  // page address back to its folder, as the first test checks. A TimeOut of 30 lies beyond the
  // waits used here.
  void SetUp() override {
    myglobal::Pref = prefa{};
    myglobal::Pref.TimeOut = 30;
    myglobal::Pref.Referer = "Server";
  }
  void TearDown() override { myglobal::Pref = prefa{}; }
};

// Makes a complete HTTP/1.0 answer with a fitting length. Lines in extra need their own CR LF,
// since the length header follows directly.
std::string Ok(const std::string& body, const std::string& extra = "") {
  return "HTTP/1.0 200 OK\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Two fetches on one socket. The first sends settings made by hand; the second shows that they are
// gone afterwards, as its request has no User-Agent or Referer and the default Accept-Language is
// back.
TEST_F(LinkImportFetch, RequestBytes) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(Ok("hi")));
  server.Add(Script::Answer(Ok("hi")));
  // Makes the space in the path travel as %20.
  myglobal::Pref.URLEncodeCheck = 1;
  LinkImport f;
  f.s.UserAgent = "UA";
  f.s.Referer = myHttpSocket::MP_RefererSet("http://h/dir/p.html");
  EXPECT_EQ(f.s.Referer, "http://h/dir/");
  f.s.CustomHeaderCheck = true;
  // Slots 0 and 1 are on and the request carries the User-Agent and Referer lines, but not the
  // default Accept-Language.
  f.s.CustomHeaderUse = {true, true, false, false, true, false, false, false};
  f.s.CustomHeader[4] = "";  // switched on but empty: skipped
  f.Run(server.Url("/dir/a b.html?x=1"));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(server.Request(0), "GET /dir/a%20b.html?x=1 HTTP/1.0\r\nHost: " + host +
                                   "\r\nUser-Agent: UA\r\nReferer: http://h/dir/\r\n\r\n");
  EXPECT_EQ(f.out.page, "hi");
  // The reset leaves nothing of the first fetch; no referer with RefererCheck on.
  myglobal::Pref.RefererCheck = 1;
  EXPECT_EQ(myHttpSocket::MP_RefererSet("http://h/dir/p.html"), "");
  f.s.Cookie = "";
  // The user and password go into an Authorization header and appear neither in the request line
  // nor in Host.
  f.Run("http://u:p@" + host + "/x");
  EXPECT_EQ(server.Request(1),
            "GET /x HTTP/1.0\r\nHost: " + host +
                "\r\nAccept-Language: ja,en-us\r\nAuthorization: Basic dTpw\r\n\r\n");
}

TEST_F(LinkImportFetch, ThroughAProxy) {
  myglobal::Pref.URLEncodeCheck = 1;
  ScriptedHttpServer proxy;
  proxy.Add(Script::Answer(Ok("via")));
  LinkImport f;
  // The port and address of the proxy come after the URL. The connection goes to loopback, so
  // origin.example never has to resolve.
  f.s.meso_HttpGet("http://origin.example:8080/a b", proxy.Port(), "127.0.0.1", "");
  ASSERT_TRUE(test::RunUntil([&] { return f.out.done; }));
  EXPECT_EQ(f.out.page, "via");
  // A search from the end limited to position 0 finds only a prefix, so just the first two lines
  // are compared. A proxy gets the full address in the request line, and Host still names the
  // origin with its port.
  EXPECT_EQ(
      proxy.Request(0).rfind(
          "GET http://origin.example:8080/a%20b HTTP/1.0\r\nHost: origin.example:8080\r\n", 0),
      0u)
      << proxy.Request(0);
}

TEST_F(LinkImportFetch, PagesAndEnds) {
  // Two Set-Cookie lines have to come out as "a=1; b=2; ", in the order sent and without the path
  // attribute.
  const std::string head10 =
      "HTTP/1.0 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: "
      "b=2\r\nContent-Length: 10\r\n\r\n";
  // Must be larger than kPageCap, or the cap case below would never end.
  const std::string big(400000, 'x');
  // One answer and what has to come of it. A page of "*cap" is not literal text but marks the case
  // whose length is checked instead.
  struct Case {
    std::string name;
    Script script;
    int code;
    std::string page, cookies;
  };
  // The number given to Chunks is the offset at which the answer is cut: the head's length plus 4
  // splits the page into 4 and 6 bytes, and 3 cuts inside the status line. Where the server keeps
  // the connection open, the fetch must find the end itself, by the length or by the cap.
  const Case cases[] = {
      {"length 10 sent as 4 then 6",
       {.replies = {Reply::Chunks(head10 + "abcdefghij", {head10.size() + 4}, 60)},
        .end = End::KeepOpen},
       -1,
       "abcdefghij",
       "a=1; b=2; "},
      {"a three-byte first read",
       {.replies = {Reply::Chunks(head10 + "abcdefghij", {3}, 60)}, .end = End::KeepOpen},
       -1,
       "abcdefghij",
       "a=1; b=2; "},
      {"no length, ended by the close",
       {.replies = {Reply::Of("HTTP/1.0 200 OK\r\n\r\nabc")}},
       -1,
       "abc",
       ""},
      {"a close before the end", {.replies = {Reply::Of(head10 + "abcd")}}, 17, "", ""},
      {"100 Continue",
       {.replies = {Reply::Of("HTTP/1.1 100 Continue\r\n\r\n" + Ok("ok"))}},
       -1,
       "ok",
       ""},
      {"the cap",
       {.replies = {Reply::Chunks("HTTP/1.0 200 OK\r\n\r\n" + big, {1000}, 0)},
        .end = End::KeepOpen},
       -1,
       "*cap",
       ""},
      {"404", {.replies = {Reply::Of("HTTP/1.0 404 No\r\nContent-Length: 0\r\n\r\n")}}, 9, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.Add(c.script);
    LinkImport f;
    const Outcome o = f.Run(server.Url("/p"));
    EXPECT_EQ(o.code, c.code);
    if (c.page == "*cap") {
      // The head "HTTP/1.0 200 OK" with its two line ends is 15 + 4 = 19 bytes and counts towards
      // the cap, so the page is 19 bytes shorter than kPageCap.
      EXPECT_EQ(o.page.size() + 19, myHttpSocket::kPageCap);  // head and page together
    } else {
      EXPECT_EQ(o.page, c.page);
    }
    // Cookies come only with a finished page, so the failed cases expect none.
    EXPECT_EQ(o.cookies, c.cookies);
  }
}

// Covers the two ways a page can send the fetch elsewhere, a Location header and a meta refresh,
// with the limit on each and the refusal of redirects.
TEST_F(LinkImportFetch, RedirectsAndRefreshes) {
  ScriptedHttpServer server;
  const std::string base = server.Url("/");
  // Six redirects are followed (mixed-case Location), the seventh fails.
  for (int k = 0; k < 7; ++k)
    server.Add(Script::Answer("HTTP/1.0 302 Moved\r\nlOcAtIoN: /r" + std::to_string(k + 1) +
                              "\r\nContent-Length: 0\r\n\r\n"));
  LinkImport f;
  // The first request and six followed redirects make seven connections. The seventh answer
  // redirects once more and ends in error 16 without an eighth connection.
  EXPECT_EQ(f.Run(server.Url("/r0")).code, 16);
  EXPECT_EQ(server.Connections(), 7);

  ScriptedHttpServer second;
  // Three hops: a relative Location leads from /a/b.html to /a/d.html, the refresh in that page
  // leads to /final, and the page there is the result. The reported URL is the last one, not the
  // one asked for.
  second.Add(
      Script::Answer("HTTP/1.0 302 Moved\r\nLocation: d.html\r\nSet-Cookie: s=1\r\n"
                     "Content-Length: 0\r\n\r\n"));
  second.Add(Script::Answer(
      Ok("<HTML><META HTTP-EQUIV=\"REFRESH\" CONTENT=\"0; URL=" + second.Url("/final") + "\">")));
  second.Add(Script::Answer(Ok("done")));
  const Outcome o = f.Run(second.Url("/a/b.html"));
  EXPECT_EQ(o.code, -1);
  EXPECT_EQ(o.page, "done");
  EXPECT_EQ(o.url, second.Url("/final"));
  ASSERT_EQ(second.Connections(), 3);
  EXPECT_NE(second.Request(1).find("GET /a/d.html HTTP/1.0"), std::string::npos);
  // After a redirect the referer is the full address of the redirecting page, not the folder that
  // the "Server" rule gives. The cookie set by the redirect goes along with the next request.
  EXPECT_NE(second.Request(1).find("Referer: " + second.Url("/a/b.html")), std::string::npos);
  EXPECT_NE(second.Request(1).find("Cookie: s=1; \r\n"), std::string::npos);

  ScriptedHttpServer refused;
  refused.Add(Script::Answer("HTTP/1.0 301 Moved\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n"));
  // With this set, the first redirect ends the fetch with 13 and is not followed.
  f.s.RedirectKinsi = 1;
  EXPECT_EQ(f.Run(refused.Url("/")).code, 13);
  f.s.RedirectKinsi = 0;

  // Two pages that refresh to each other end as too many redirects.
  ScriptedHttpServer loop;
  // Even answers point to /b and odd ones to /a, so the chain has no end of its own. The code is
  // the same 16 that too many Location redirects give.
  for (int k = 0; k < 8; ++k)
    loop.Add(Script::Answer(
        Ok("<meta http-equiv=refresh content=\"0;url=" + loop.Url(k % 2 ? "/a" : "/b") + "\">")));
  EXPECT_EQ(f.Run(loop.Url("/a")).code, 16);
}

TEST_F(LinkImportFetch, RetryAfter401AndASilentServer) {
  ScriptedHttpServer server;
  // The connection stays open after the 401, yet the retry with credentials has to use a new one,
  // hence the two connections expected below.
  server.Add(Script::Answer("HTTP/1.0 401 No\r\nContent-Length: 0\r\n\r\n", End::KeepOpen));
  server.Add(Script::Answer(Ok("in")));
  LinkImport f;
  f.s.AuthorizationID = "id";
  f.s.AuthorizationPass = "pw";
  EXPECT_EQ(f.Run(server.Url("/p")).page, "in");
  ASSERT_EQ(server.Connections(), 2);
  EXPECT_NE(server.Request(1).find("Authorization: Basic aWQ6cHc=\r\n"), std::string::npos);

  myglobal::Pref.TimeOut = 1;
  ScriptedHttpServer silent;
  silent.Add({.replies = {}, .end = End::KeepOpen});
  // The steady clock is not moved by changes of the system time. With a TimeOut of 1 the fetch
  // must end within 3 seconds, which is tighter than the 4000 ms that Run would wait.
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(f.Run(silent.Url("/"), 4000).code, 11);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
}

}  // namespace
