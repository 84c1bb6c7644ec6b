// The cookie and form fetch against loopback servers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/myglobal.h"
#include "fetch/CookieSocket.h"
#include "prefs/Pref.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

using Events = std::vector<std::string>;
using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

// Drives one CookieSocket and writes each callback down as a line of text, so a test can compare
// what happened and in which order with a plain list. The handlers capture this, so the object
// must stay where it was built.
struct CookieFetch {
  CookieSocket s;
  Events events;
  bool done = false;
  CookieFetch() {
    s.GetCookie = [this](CookieSocket&, const std::string& c) {
      events.push_back("cookies " + c);
      // Cookies are reported for a redirect answer too, while the exchange is still going on. Only
      // a report made in the idle phase ends the wait.
      done = done || s.CurrentPhase() == transfer::HttpExchange::Phase::Idle;
    };
    s.HTMLform = [this](CookieSocket&, const std::string& f) { events.push_back("forms " + f); };
    s.FormRedirect = [this](CookieSocket&, const std::string& text, bool redirect) {
      events.push_back((redirect ? "redirect " : "page ") + text.substr(0, 40));
      // A plain page does not end the run, because its cookies are still to come; a reported
      // redirect does, as nothing follows it.
      done = done || redirect;
    };
    s.DownloadError = [this](CookieSocket&, int code, const std::string&) {
      events.push_back("error " + std::to_string(code));
      done = true;
    };
  }
  // Clears the record and starts a fetch on the same socket, then turns the event loop until a
  // handler sets done. When time runs out the test fails with the URL as its message, but the
  // events gathered so far are still returned.
  Events Run(const std::string& url, int timeoutMs = 5000) {
    events.clear();
    done = false;
    s.MP_DownloadStart(url, "", 0, "");
    EXPECT_TRUE(test::RunUntil([&] { return done; }, timeoutMs)) << url;
    return events;
  }
};

class CookieFetchTest : public ::testing::Test {
 protected:
  // The preferences are global, so each test starts from default ones. A TimeOut of 30 outlasts
  // the waits in these tests; the test that wants a timeout lowers it to 1.
  void SetUp() override {
    myglobal::Pref = prefa{};
    myglobal::Pref.TimeOut = 30;
    myglobal::Pref.URLEncodeCheck = 1;
  }
  void TearDown() override { myglobal::Pref = prefa{}; }
};

// Makes a complete answer whose length header always fits the body. Anything in extra is pasted
// before that header, so each of its lines must end in CR LF.
std::string Ok(const std::string& body, const std::string& extra = "") {
  return "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

// Compares whole requests byte for byte, so header order, spacing and the "; " after the last
// cookie all count. One server takes all cases, but each has a fresh socket, so no setting carries
// over to the next.
TEST_F(CookieFetchTest, RequestBytes) {
  ScriptedHttpServer server;
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  struct Case {
    std::string name;
    std::function<void(CookieSocket&)> set;
    std::string url, request;
  };
  const Case cases[] = {
      {"plain, with cookies",
       [](CookieSocket& s) {
         s.UserAgent = "UA";
         s.SetCookie = {"a=1", "b=2"};
       },
       server.Url("/d/p.html"),
       "GET /d/p.html HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Close\r\nUser-Agent: UA\r\nAccept-Language: ja,en-us\r\n"
           "Cookie: a=1; b=2; \r\n\r\n"},
      {"a POST form and credentials from the URL",
       [](CookieSocket& s) { s.FormSendText = "q=1&r=2"; }, "http://u:p@" + host + "/f",
       "POST /f HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Close\r\nAccept-Language: ja,en-us\r\nAuthorization: Basic dTpw\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n\r\nq=1&r=2"},
      {"a GET form is the query",
       [](CookieSocket& s) {
         // The URL already has a query, so the form text is joined with "&": "/g?a=b" and "q=1"
         // give "/g?a=b&q=1". It stays a GET without a body or form headers.
         s.FormSendText = "q=1";
         s.GETCheck = true;
       },
       server.Url("/g?a=b"),
       "GET /g?a=b&q=1 HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Close\r\nAccept-Language: ja,en-us\r\n\r\n"},
      {"custom slots, an empty one switched on",
       [](CookieSocket& s) {
         s.UserAgent = "UA";
         s.CustomHeaderCheck = true;
         // Slots 2, 3 and 6 are on. Slot 3 takes the place of the default Accept-Language line,
         // slot 6 is empty and adds no line, and the UserAgent set above is not sent while slot 0
         // is off.
         s.CustomHeaderUse = {false, false, true, true, false, false, true, false};
         s.CustomHeader[2] = "X-A: 1";
         s.CustomHeader[3] = "Accept-Language: fr";
         s.CustomHeader[6] = "";
       },
       server.Url("/c"),
       "GET /c HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: Close\r\nAccept-Language: fr\r\nX-A: 1\r\n\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is queued before the fetch starts, so the server has one ready when the
    // connection comes.
    server.Add(Script::Answer(Ok("x")));
    CookieFetch f;
    c.set(f.s);
    f.Run(c.url);
    // n is the index of the request on the shared server. The assert stops the test before a
    // request that never came is read.
    ASSERT_TRUE(server.WaitForRequest(n));
    EXPECT_EQ(server.Request(n), c.request);
    ++n;
  }
}

TEST_F(CookieFetchTest, PageCookiesAndForms) {
  ScriptedHttpServer server;
  const std::string page =
      "<html><meta charset=\"utf-8\"><FORM action=a>one</FORM> <form action=b>two</form></html>";
  // The first write ends after three bytes, in the middle of the status line, and the rest follows
  // later. The server keeps the connection open, so the fetch has to end by Content-Length and not
  // by the close.
  server.Add({.replies = {Reply::Chunks(Ok(page,
                                           "Set-Cookie: lang=ja; path=/\r\nset-cookie: "
                                           "id=7\r\n"),
                                        {3}, 40)},
              .end = End::KeepOpen});
  CookieFetch f;
  // Each form runs from its lowercased tag up to its end tag and is closed by the bytes 0 and 1.
  // The string is built with a length of 2 because a plain literal would stop at the zero byte.
  // Cookies lose their attributes and end in CR LF, and the header name is matched in any case.
  EXPECT_EQ(f.Run(server.Url("/")), (Events{"forms <form action=a>one" + std::string("\0\1", 2) +
                                                "<form action=b>two" + std::string("\0\1", 2),
                                            "cookies lang=ja\r\nid=7\r\n"}));
  EXPECT_EQ(f.s.CurrentPhase(), transfer::HttpExchange::Phase::Idle);
}

TEST_F(CookieFetchTest, RedirectsAndEnds) {
  struct Case {
    std::string name;
    // The page is queued after this many redirects, so it is reached only when all of them are
    // followed.
    int answers;  // redirects before the page
    std::function<void(CookieSocket&)> set;
    Events tail;  // the last events
  };
  // The header name is in capitals and the target is relative: "next" seen from "/d/p" becomes
  // "/d/next".
  const std::string moved =
      "HTTP/1.1 302 Found\r\nLOCATION: next\r\nSet-Cookie: r=1\r\n"
      "Content-Length: 0\r\n\r\n";
  const Case cases[] = {
      {"three redirects are followed", 3, [](CookieSocket&) {}, {"forms ", "cookies "}},
      {"the fourth fails", 4, [](CookieSocket&) {}, {"cookies r=1\r\n", "error 16"}},
      {"redirects refused", 1, [](CookieSocket& s) { s.RedirectKinsi = 1; }, {"error 13"}},
      {"a form's redirect is reported",
       1,
       [](CookieSocket& s) { s.FormURLCheck = true; },
       {"cookies r=1\r\n", "redirect http://127.0.0.1:PORT/d/next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    for (int k = 0; k < c.answers; ++k) server.Add(Script::Answer(moved));
    server.Add(Script::Answer(Ok("page")));
    CookieFetch f;
    c.set(f.s);
    Events e = f.Run(server.Url("/d/p"));
    // Guards the iterator arithmetic below, which would start before the beginning if fewer events
    // had come.
    ASSERT_GE(e.size(), c.tail.size());
    // Only the end of the record is compared, because followed redirects put events of their own
    // in front of it.
    Events tail(e.end() - static_cast<std::ptrdiff_t>(c.tail.size()), e.end());
    Events want = c.tail;
    for (std::string& w : want) {
      // The port is known only once the server runs, so the table holds the word PORT and it is
      // filled in here.
      const size_t at = w.find("PORT");
      if (at != std::string::npos) w.replace(at, 4, std::to_string(server.Port()));
      // The handler keeps 40 characters of the text after the nine of "redirect ", so the expected
      // line is cut at 49 to match.
      if (w.rfind("redirect ", 0) == 0) w = w.substr(0, 49);
    }
    EXPECT_EQ(tail, want);
  }
}

TEST_F(CookieFetchTest, RetryTimeOutAndEarlyClose) {
  ScriptedHttpServer server;
  // The 401 answer leaves the connection open, and the next script answers the retry. Neither
  // forms nor cookies are reported for the 401, so the events below are those of the second answer
  // alone.
  server.Add(Script::Answer("HTTP/1.1 401 No\r\nContent-Length: 0\r\n\r\n", End::KeepOpen));
  server.Add(Script::Answer(Ok("in")));
  CookieFetch f;
  f.s.AuthorizationID = "id";
  f.s.AuthorizationPass = "pw";
  EXPECT_EQ(f.Run(server.Url("/")), (Events{"forms ", "cookies "}));
  EXPECT_NE(server.Request(1).find("Authorization: Basic aWQ6cHc=\r\n"), std::string::npos);

  ScriptedHttpServer early;
  // Ten bytes are announced and four sent before the close. That is error 17, and the part that
  // came is not reported as a page.
  early.Add(Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"));
  EXPECT_EQ(f.Run(early.Url("/")), Events{"error 17"});

  // The server takes the request and never answers, so only the fetch's own timeout can end it.
  // The wait of 4000 ms leaves room for that timeout to fire first.
  myglobal::Pref.TimeOut = 1;
  ScriptedHttpServer silent;
  silent.Add({.replies = {}, .end = End::KeepOpen});
  EXPECT_EQ(f.Run(silent.Url("/"), 4000), Events{"error 11"});
}

}  // namespace
