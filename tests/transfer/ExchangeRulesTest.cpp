#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "prefs/Pref.h"
#include "support/Deflated.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/SingleTransfer.h"
#include "support/TransferEvents.h"

// The rules every transfer socket keeps, run against the probe, the single transfer and the
// segment alike: each row a server's answers, what the requests must (not) carry, and the end.

namespace {

using test::End;
using test::ReadFile;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How each socket is started, what answer it takes as success, and what it leaves behind.
// A segment asks on a check connection, then again on a transfer connection: the last script
// of a row serves both.
struct Probe {
  static constexpr const char* kName = "probe";
  static constexpr bool kTwoConnections = false;
  InfoDownloadSocket s;
  static std::string Ok() { return "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"; }
  static std::string Coded(const std::string& coding, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Encoding: " + coding +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  void Start(const std::string& url) {
    s.p_ContentsCheck = true;  // the body is read too, so a stalled one times out
    s.MP_DownloadStart(url, {}, "", 0, "");
  }
  std::string Saved() const { return {}; }
};

struct Single {
  static constexpr const char* kName = "single";
  static constexpr bool kTwoConnections = false;
  DownloadSocket s;
  QTemporaryDir dir;
  static std::string Ok() { return Probe::Ok(); }
  static std::string Coded(const std::string& coding, const std::string& body) {
    return Probe::Coded(coding, body);
  }
  void Start(const std::string& url) {
    s.MP_DownloadStart(url, pf::FolderItem(dir.path().toStdString()), "", 0, "");
  }
  std::string Saved() const { return ReadFile(dir.path().toStdString() + "/f.bin"); }
};

// Segment 1 of a 500-byte file cut into 100-byte segments: bytes 101 to 200.
struct Segment {
  static constexpr const char* kName = "segment";
  static constexpr bool kTwoConnections = true;
  SpeedDownloadSocket s;
  QTemporaryDir dir;
  static std::string Body() { return std::string(100, 's'); }
  static std::string Ok() {
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 101-200/500\r\n"
           "Content-Length: 100\r\n\r\n" +
           Body();
  }
  static std::string Coded(const std::string& coding, const std::string& body) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 101-200/500\r\n"
           "Content-Encoding: " +
           coding + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  Segment() {
    myglobal::Pref = prefa{};
    s.MP_Initialize();
  }
  void Start(const std::string& url) {
    s.ID = 1;
    s.StartFileSize = 101;
    s.SegmentSize = 100;
    s.TrueFileName = s.SaveFileName = "f.bin";
    s.MP_DownloadStart(url, pf::FolderItem(dir.path().toStdString()), "", 0, "", "segment1");
  }
  std::string Saved() const { return ReadFile(dir.path().toStdString() + "/~f.bin/segment1"); }
};

// One row: the answers of the first server (one script a connection; "{B}" in them is the
// second server's URL, "{OK}" the socket's success answer), those of the second server, the
// settings before the start, the end expected (-1 success) and a check of the requests.
struct Row {
  std::string name{};
  std::vector<std::string> a{};
  std::vector<std::string> b{};
  int code = -1;
  int singleCode = -2;  // the single transfer's code, where it differs
  std::function<void(transfer::HttpExchange&)> set{};
  std::function<void(const ScriptedHttpServer& a, const ScriptedHttpServer& b)> check{};
  double timeOut = 5000;
  std::string reason{};
};

std::string Fill(std::string text, const std::string& ok, const std::string& b) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{OK}", ok}, {"{B}", b}}) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  }
  return text;
}

std::string Redirect(const std::string& to) {
  return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  rows.push_back({.name = "a redirect to another origin drops credentials and the owner's cookies",
                  .a = {Redirect("{B}f.bin")},
                  .b = {"{OK}"},
                  .set =
                      [](transfer::HttpExchange& s) {
                        s.AuthorizationID = "me";
                        s.AuthorizationPass = "secret";
                        s.AuthorizationOption = 1;
                        s.SetCookie = {"own=1"};
                      },
                  .check =
                      [](const ScriptedHttpServer& a, const ScriptedHttpServer& b) {
                        EXPECT_TRUE(Has(a.Request(0), "\r\nAuthorization: Basic ")) << a.Request(0);
                        EXPECT_TRUE(Has(a.Request(0), "own=1")) << a.Request(0);
                        ASSERT_GE(b.Connections(), 1);
                        for (int i = 0; i < b.Connections(); ++i) {
                          EXPECT_FALSE(Has(b.Request(i), "Authorization")) << b.Request(i);
                          EXPECT_FALSE(Has(b.Request(i), "own=1")) << b.Request(i);
                        }
                      }});
  std::vector<std::string> six;
  for (int i = 1; i <= 6; ++i) six.push_back(Redirect("/r" + std::to_string(i)));
  std::vector<std::string> followed = six;
  followed.push_back("{OK}");
  rows.push_back({.name = "six redirects are followed", .a = followed});
  std::vector<std::string> seven = six;
  seven.push_back(Redirect("/r7"));
  rows.push_back({.name = "the seventh redirect fails", .a = seven, .code = 16});
  rows.push_back({.name = "refused redirects",
                  .a = {Redirect("/elsewhere")},
                  .code = 13,
                  .set = [](transfer::HttpExchange& s) { s.RedirectKinsi = 1; }});
  rows.push_back({.name = "a 401 is retried once with the credentials, then fails",
                  .a = {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
                        "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"},
                  .code = 14,
                  .set =
                      [](transfer::HttpExchange& s) {
                        s.AuthorizationID = "me";
                        s.AuthorizationPass = "secret";
                        s.AuthorizationOption = 0;
                      },
                  .check =
                      [](const ScriptedHttpServer& a, const ScriptedHttpServer&) {
                        ASSERT_EQ(a.Connections(), 2);
                        EXPECT_FALSE(Has(a.Request(0), "Authorization")) << a.Request(0);
                        EXPECT_TRUE(Has(a.Request(1), "\r\nAuthorization: Basic bWU6c2VjcmV0\r\n"))
                            << a.Request(1);
                      }});
  for (const auto& [status, code, reason] :
       {std::tuple{400, 7, "400 Bad Request"}, std::tuple{403, 8, "403 Forbidden"},
        std::tuple{404, 9, "404 Not Found"},
        std::tuple{416, 5, "416 Requested Range Not Satisfiable"},
        std::tuple{500, 5, "500 Internal Server Error"}}) {
    rows.push_back({.name = "status " + std::to_string(status),
                    .a = {"HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 0\r\n\r\n"},
                    // A 416 here (to a request that asked for no part, or to a first one) tells
                    // of no complete file on any socket.
                    .code = code,
                    .reason = reason});
  }
  rows.push_back({.name = "an empty Location",
                  .a = {"HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 0\r\n\r\n"},
                  .code = 2});
  rows.push_back({.name = "100 and 103 before the answer are skipped",
                  .a = {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
                        "Link: </s.css>; rel=preload\r\n\r\n{OK}"}});
  rows.push_back({.name = "a Content-Encoding nobody can undo", .a = {"{BR}"}, .code = 5});
  rows.push_back({.name = "a head that never completes times out",
                  .a = {"HTTP/1.1 200 OK\r\nContent-Le"},
                  .code = 11,
                  .timeOut = 300});
  rows.push_back({.name = "a body that stops after its head times out",
                  .a = {"{HEAD}"},
                  .code = 11,
                  .timeOut = 300});
  return rows;
}

template <class Kind>
class ExchangeRules : public testing::Test {};

using Kinds = testing::Types<Probe, Single, Segment>;
TYPED_TEST_SUITE(ExchangeRules, Kinds);

TYPED_TEST(ExchangeRules, Table) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(std::string(TypeParam::kName) + ": " + row.name);
    ScriptedHttpServer a, b;
    const auto fill = [&](const std::string& text) {
      std::string t = Fill(text, TypeParam::Ok(), b.Url("/"));
      if (t == "{BR}") t = TypeParam::Coded("br", "xyz");
      // The head of a success answer with only part of its body, the connection kept open.
      if (t == "{HEAD}") t = TypeParam::Ok().substr(0, TypeParam::Ok().size() - 4);
      return t;
    };
    for (const auto* list : {&row.a, &row.b}) {
      ScriptedHttpServer& server = list == &row.a ? a : b;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const bool last = i + 1 == list->size();
        const Script script = Script::Answer(fill((*list)[i]), End::KeepOpen);
        server.Add(script);
        // The transfer connection of a segment gets the last answer again.
        if (last && TypeParam::kTwoConnections) server.Add(script);
      }
    }
    TypeParam kind;
    test::TransferEvents ev;
    ev.Bind(kind.s);
    kind.s.TimeOut = row.timeOut;
    if (row.set) row.set(kind.s);
    kind.Start(a.Url("/f.bin"));
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }, 8000)) << testing::PrintToString(ev.log);
    test::RunFor(20);
    const bool single = std::string_view(TypeParam::kName) == "single";
    EXPECT_EQ(ev.Code(), single && row.singleCode != -2 ? row.singleCode : row.code)
        << testing::PrintToString(ev.log) << testing::PrintToString(ev.reasons);
    if (!row.reason.empty()) {
      EXPECT_EQ(ev.reasons, std::vector<std::string>{row.reason});
    }
    if (row.check) row.check(a, b);
  }
}

// A body coded without being asked for: decoded where the whole file was asked for (the
// probe's page, the single file), refused where a range was (the segment); never saved coded.
TYPED_TEST(ExchangeRules, UnaskedContentEncoding) {
  const std::string plain = std::is_same_v<TypeParam, Segment> ? Segment::Body() : "hello";
  ScriptedHttpServer server;
  const Script script =
      Script::Answer(TypeParam::Coded("gzip", test::Deflated(plain)), End::KeepOpen);
  server.Add(script);
  server.Add(script);
  TypeParam kind;
  test::TransferEvents ev;
  ev.Bind(kind.s);
  kind.Start(server.Url("/f.bin"));
  ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }, 8000));
  if constexpr (std::is_same_v<TypeParam, Segment>) {
    EXPECT_EQ(ev.errors, std::vector<int>{5});
    EXPECT_EQ(kind.Saved(), "");
  } else {
    EXPECT_TRUE(ev.errors.empty()) << testing::PrintToString(ev.log);
    if constexpr (std::is_same_v<TypeParam, Probe>) {
      EXPECT_EQ(ev.page, plain);
      EXPECT_EQ(ev.infoSize, -1);  // the coded length is not the file's
    } else {
      EXPECT_EQ(kind.Saved(), plain);
    }
  }
}

}  // namespace
