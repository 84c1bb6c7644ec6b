/*
 * Checks how the stored fields of one queue item and the preferences combine into the settings of
 * a transfer: user agent, login, proxy, referer, limits and cookies. The tests fill an Item with
 * numbered fields, set the preferences that matter, and ask a TransferSetup built from both for
 * single results. Most of them run a table of cases in a loop, with SCOPED_TRACE naming the row
 * that failed. The authorization list is shared state: it sits in the global preferences, not in
 * the item's own, so a test that fills it must also clear it.
 */
#include "downloadwindow/TransferSetup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/myglobal.h"

namespace {

// Stands between the URL and the cookie in an entry of the cookie jar.
const std::string kChr1(1, '\x01');
// Separates the parts of field 9 (id, password and a trailing number) and the cookies of field 15.
const std::string kChr2(1, '\x02');
const char* kUrl = "http://a.example/dir/file.zip";

// One item "7" with the given fields, read against `pref`.
struct Item {
  ItemRecords store;
  prefa pref;
  explicit Item(const std::map<int, std::string>& fields) {
    // Field 8 is stored under "7#8". A number missing from the map leaves no key at all, which is
    // what makes a field absent rather than empty.
    for (const auto& [n, v] : fields) store.Value("7#" + std::to_string(n), v);
  }
  // The setup gets the address of `store`, so one kept in a local variable must not outlive its
  // Item.
  TransferSetup Setup() const { return TransferSetup(&store, "7", pref); }
};

TEST(TransferSetupTest, PresentButEmptyFieldsAreUsedAndOnlyAbsentOnesFallBack) {
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    std::string userAgent;
    bool credentials;
    std::string proxyHost;
    std::string saveFileName;
  };
  // The "empty" row sets the two kinds of missing apart: its user agent and proxy host are "",
  // although the preferences offer "PrefAgent/1" and "pref.example". Credentials count as set in
  // all three rows, even where the id is empty.
  const std::vector<Case> cases = {
      {"absent", {}, "PrefAgent/1", true, "pref.example", ""},
      {"empty", {{8, ""}, {9, ""}, {10, ""}, {20, ""}}, "", true, "", ""},
      {"given",
       {{8, "Own/2"}, {9, "u" + kChr2 + "p" + kChr2 + "1"}, {10, "own.example:81"}, {20, "x.bin"}},
       "Own/2",
       true,
       "own.example",
       "x.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item item(c.fields);
    item.pref.UserAgentCheck = 1;
    item.pref.UserAgent = "PrefAgent/1";
    item.pref.AuthorizationCheck = 1;
    item.pref.AuthorizationOption = 0;
    item.pref.ProxyCheck = 1;
    item.pref.Proxy = "pref.example:3128";
    const TransferSetup s = item.Setup();
    EXPECT_EQ(s.UserAgent(), c.userAgent);
    EXPECT_EQ(s.Authorization(kUrl, kUrl).set, c.credentials);
    // An empty function will do as the random choice, since none of these proxy texts asks for it.
    EXPECT_EQ(s.ChooseProxy({}).host, c.proxyHost);
    EXPECT_EQ(s.Text(TransferSetup::kSaveFileName), c.saveFileName);
  }
  // A present, empty #9 gives empty credentials and option 0, never the list's.
  Item empty({{9, ""}});
  empty.pref.AuthorizationCheck = 1;
  // An entry is a URL, an id and a password with tabs between. This one matches kUrl, so a
  // fallback to the list would show up as the id "listId".
  myglobal::Pref.AuthorizationList = {std::string(kUrl) + "\tlistId\tlistPw"};
  const TransferSetup::Credentials none = empty.Setup().Authorization(kUrl, kUrl);
  EXPECT_EQ(none.id, "");
  EXPECT_EQ(none.option, 0);
  // The checks above are EXPECT, not ASSERT, so a failure still reaches this line and the entry
  // does not leak into later tests.
  myglobal::Pref.AuthorizationList.clear();
}

TEST(TransferSetupTest, TheAuthorizationListAnswersOnlyWhenSwitchedOnAndItMatches) {
  myglobal::Pref.AuthorizationList = {"http://a.example/dir/\tid1\tpw1",
                                      "http://a.example\tid0\tpw0"};
  struct Case {
    const char* url;
    int check;
    bool set;
    std::string id;
  };
  for (const Case& c : std::vector<Case>{{"http://a.example/dir/f", 1, true, "id1"},
                                         {"http://a.example/other", 1, true, "id0"},
                                         {"http://a.example.evil.net/", 1, true, ""},
                                         {"http://a.example/dir/f", 0, false, ""}}) {
    SCOPED_TRACE(c.url);
    Item item({});
    item.pref.AuthorizationCheck = c.check;
    item.pref.AuthorizationOption = 1;
    const TransferSetup::Credentials a = item.Setup().Authorization(c.url, c.url);
    EXPECT_EQ(a.set, c.set);
    EXPECT_EQ(a.id, c.id);
    if (c.set) {
      EXPECT_EQ(a.option, 1);  // the preference's option, hit or miss
    }
  }
  myglobal::Pref.AuthorizationList.clear();
}

// The item's own login belongs to the origin of the item's URL: where a redirect led on to
// another scheme, host or port gets the list's login, or none.
TEST(TransferSetupTest, TheItemsLoginGoesOnlyToItsOwnOrigin) {
  myglobal::Pref.AuthorizationList = {"ftp://b.example\tlistId\tlistPw"};
  Item item({{9, "bob" + kChr2 + "secret" + kChr2 + "1"}});
  item.pref.AuthorizationCheck = 1;
  struct Case {
    const char* url;
    std::string id;
  };
  // The path plays no part, and ":80" is the same origin because 80 is the default port of http. A
  // changed scheme or port alone is enough to withhold "bob".
  for (const Case& c : std::vector<Case>{{"http://a.example/dir/other.zip", "bob"},
                                         {"http://a.example:80/x", "bob"},
                                         {"https://a.example/dir/file.zip", ""},
                                         {"http://a.example:8080/dir/file.zip", ""},
                                         {"ftp://a.example/dir/file.zip", ""},
                                         {"ftp://b.example/f.bin", "listId"}}) {
    SCOPED_TRACE(c.url);
    const TransferSetup::Credentials a = item.Setup().Authorization(c.url, kUrl);
    EXPECT_EQ(a.id, c.id);
    // Id and password must come or go together, so no password is handed out without its id.
    EXPECT_EQ(a.password.empty(), c.id.empty());
  }
  myglobal::Pref.AuthorizationList.clear();
}

TEST(TransferSetupTest, ProxyTexts) {
  struct Case {
    std::string text;
    std::string host;
    int port;
  };
  const int kNone = TransferSetup::kUnusablePort;
  // With a host, a port text that is empty, not a number or 0 becomes 80. Leading digits are
  // enough, so "8080abc" gives 8080, and spaces around either part are dropped. Numbers outside
  // the range, such as 65536 or -80, give -1 instead of wrapping round or falling back to 80.
  for (const Case& c : std::vector<Case>{{"proxy.example:8080", "proxy.example", 8080},
                                         {"proxy.example", "proxy.example", 80},
                                         {"proxy.example:", "proxy.example", 80},
                                         {":8080", "", 8080},
                                         {":", "", kNone},
                                         {":x", "", kNone},
                                         {"proxy.example:http", "proxy.example", 80},
                                         {"proxy.example:0", "proxy.example", 80},
                                         {"proxy.example:8080abc", "proxy.example", 8080},
                                         {" proxy.example : 8080 ", "proxy.example", 8080},
                                         {"proxy.example:65535", "proxy.example", 65535},
                                         {"proxy.example:65536", "proxy.example", -1},
                                         {"proxy.example:70000", "proxy.example", -1},
                                         {"proxy.example:-80", "proxy.example", -1},
                                         {"", "", 0}}) {
    SCOPED_TRACE(c.text);
    const TransferSetup::Proxy p = TransferSetup::ParseProxy(c.text);
    EXPECT_EQ(p.host, c.host);
    EXPECT_EQ(p.port, c.port);
  }
  // "ランダム" goes once through the random choice, and host and port come from its line.
  Item random({{10, "ランダム"}});
  int calls = 0;
  const TransferSetup::Proxy p = random.Setup().ChooseProxy([&](std::string_view setting) {
    ++calls;
    EXPECT_EQ(setting, "ランダム");
    return std::string("line.example:9000");
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p.host, "line.example");
  EXPECT_EQ(p.port, 9000);
  // A random choice that returns nothing leaves the host empty, the same result as having no
  // proxy.
  EXPECT_EQ(random.Setup().ChooseProxy([](std::string_view) { return std::string(); }).host, "");
  // No item proxy and the preference switched off: direct, whatever the preference text.
  Item off({});
  off.pref.ProxyCheck = 0;
  off.pref.Proxy = "pref.example:3128";
  EXPECT_EQ(off.Setup().ChooseProxy({}).host, "");
}

TEST(TransferSetupTest, RefererRules) {
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    int refererCheck;
    std::string prefReferer;
    std::string scriptSel;
    std::string expected;
  };
  // "Server" stands for the directory of kUrl, and "index.html" for that directory with the name
  // added. Any other text is sent as it is unless it names a loaded script. The runner gets the
  // name in the case in which it was chosen: "RefOne" gives "script RefOne", "refone" gives
  // "script refone".
  const std::vector<Case> cases = {
      {"Server by default", {}, 0, "Server", "", "http://a.example/dir/"},
      {"item Server, any case", {{7, "sERVER"}}, 0, "x", "", "http://a.example/dir/"},
      {"index.html", {{7, "INDEX.HTML"}}, 0, "", "", "http://a.example/dir/index.html"},
      {"empty #7", {{7, ""}}, 0, "Server", "", ""},
      {"item text", {{7, "http://ref.example/"}}, 0, "Server", "", "http://ref.example/"},
      {"item script", {{7, "RefOne"}}, 0, "Server", "", "script RefOne"},
      {"chosen script over a text", {}, 0, "http://pref/", "refone", "script refone"},
      {"chosen script not loaded", {}, 0, "http://pref/", "Gone", "http://pref/"},
      {"switched off", {{7, "Server"}}, 1, "Server", "", ""},
      {"CR LF from a script", {{7, "Evil"}}, 0, "", "", "script Evilx-injected: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item item(c.fields);
    // This switch counts the other way round from ProxyCheck and AuthorizationCheck: 0 gives a
    // referer, and 1 gives none, even if the item has its own.
    item.pref.RefererCheck = c.refererCheck;
    item.pref.Referer = c.prefReferer;
    item.pref.ScriptSelReferer = c.scriptSel;
    // Two scripts share a name: the first one's name is what the runner is asked for.
    item.pref.ScriptReferer = {"'RefOne;first", "'refone;second", "'Evil;third"};
    int runs = 0;
    const std::string got =
        item.Setup().Referer(kUrl, [&](std::string_view url, std::string_view name) {
          ++runs;
          EXPECT_EQ(url, kUrl);
          std::string out = "script " + std::string(name);
          // The line break must vanish from the result, or the script's output could add a header
          // line of its own to the request.
          if (name == "Evil") out += "\r\nx-injected: 1";
          return out;
        });
    EXPECT_EQ(got, c.expected);
    // Rows without a script run none, and two scripts of the same name must not both run.
    EXPECT_LE(runs, 1);
  }
  EXPECT_EQ(TransferSetup::DirectoryForm("http://a.example/p?q=/x"), "http://a.example/p?q=/");
  EXPECT_EQ(TransferSetup::DirectoryForm("nohost"), "");
  EXPECT_EQ(TransferSetup::DirectoryForm("http://a.example"), "http://");
}

TEST(TransferSetupTest, UnitsAreConvertedIn64BitsAndATimeOutNeverSwitchesOff) {
  struct Case {
    const char* what;
    std::map<int, std::string> fields;
    double prefBufferKb;
    int prefTimeOut;
    double buffer;
    double timeOut;
  };
  const double kCap = TransferSetup::kMaxBufferBytes;
  // Buffers are given in KB and time-outs in seconds: 32.5 * 1024 = 33280 and 30 * 1000 = 30000.
  // An item's fraction is cut before the conversion, so "8.9" gives 8192, while the preference
  // keeps its own. Zero, negative or unreadable values end at the defaults, not at the preference.
  // 2147483648 seconds would be about 2.1e12 ms and is held at 1e12.
  const std::vector<Case> cases = {
      {"preferences", {}, 32.5, 30, 33280, 30000},
      {"item", {{21, "8"}, {13, "60"}}, 32.5, 30, 8192, 60000},
      {"item fraction", {{21, "8.9"}, {13, "1.5"}}, 0, 0, 8192, 1000},
      {"no time-out", {{13, "0"}}, 32, 30, 32768, TransferSetup::kDefaultTimeOutMs},
      {"negative",
       {{13, "-5"}, {21, "-1"}},
       32,
       30,
       TransferSetup::kDefaultBufferBytes,
       TransferSetup::kDefaultTimeOutMs},
      {"not a number",
       {{13, "soon"}, {21, "big"}},
       32,
       30,
       TransferSetup::kDefaultBufferBytes,
       TransferSetup::kDefaultTimeOutMs},
      {"past 2^31", {{13, "2147483648"}, {21, "2147483648"}}, 32, 30, kCap, 1e12},
      {"preference 0",
       {},
       0,
       0,
       TransferSetup::kDefaultBufferBytes,
       TransferSetup::kDefaultTimeOutMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Item item(c.fields);
    item.pref.DownloadBufferSize = c.prefBufferKb;
    item.pref.TimeOut = c.prefTimeOut;
    EXPECT_EQ(item.Setup().BufferBytes(), c.buffer);
    EXPECT_EQ(item.Setup().TimeOutMs(), c.timeOut);
  }
  Item big({{12, "3000000000"}, {16, "99999999999"}});
  // The restriction keeps a value beyond the 32-bit range, whereas Int stops at 2147483647, the
  // largest 32-bit value, instead of overflowing.
  EXPECT_EQ(big.Setup().DownloadRestriction(), 3000000000.0);
  EXPECT_EQ(big.Setup().Int(TransferSetup::kRedirectCheck, 0), 2147483647);
}

TEST(TransferSetupTest, CookiesAndHeaderTextsReachTheSocketWithoutLineBreaks) {
  // The doubled separator makes an empty part, which must not become an empty cookie.
  Item item({{15, "a=1" + kChr2 + kChr2 + "b=2; path=/dir" + kChr2 + "c=3\r\nX-Evil: 1"},
             {8, std::string("Agent\r\nX-Evil: 1\0z", 18)}});
  const std::vector<std::string> jar = {
      "http://a.example/dir/" + kChr1 + "w=9; path=/",
      "http://other.example/" + kChr1 + "no=1",
  };
  // The item's cookies come first and keep their attributes, then the matching jar entry follows
  // with "; path=/" cut off. Only the line break is removed from "c=3", so the rest stays
  // harmlessly inside that one value.
  EXPECT_EQ(item.Setup().Cookies(kUrl, kUrl, jar),
            (std::vector<std::string>{"a=1", "b=2; path=/dir", "c=3X-Evil: 1", "w=9"}));
  // Where the probe handed the item on to another host, only that host's jar entries go.
  EXPECT_EQ(item.Setup().Cookies("http://other.example/f", kUrl, jar),
            (std::vector<std::string>{"no=1"}));
  // The NUL goes as well as the line break. The field was built with an explicit length of 18
  // because a string made from a plain literal would end at the NUL and lose the "z".
  EXPECT_EQ(item.Setup().UserAgent(), "AgentX-Evil: 1z");
}

}  // namespace
