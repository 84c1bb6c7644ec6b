#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/Authorization.h"
#include "http/Cookie.h"

namespace {

std::string Entry(const std::string& origin, const std::string& cookie) {
  return origin + "\x01" + cookie;
}

struct CookieCase {
  const char* url;
  const char* origin;
  const char* cookie;
  bool sent;
};

TEST(MG_Cookie, MatchesDomainAndPath) {
  const CookieCase cases[] = {
      // Defaults: the origin's host and directory.
      {"http://www.example.com/dir/file.zip", "http://www.example.com/dir/page.html", "s=1", true},
      {"http://www.example.com/dir/sub/x", "http://www.example.com/dir/page.html?a=/b/", "s=1",
       true},
      {"http://www.example.com/other/x", "http://www.example.com/dir/page.html", "s=1", false},
      {"http://WWW.Example.com:8080/dir/x", "http://www.example.com/dir/", "s=1", true},
      {"http://img.example.com/dir/x", "http://www.example.com/dir/", "s=1", false},
      {"http://www.example.com/", "http://www.example.com", "s=1", true},
      // Domain attribute, any case and blanks, on a label boundary.
      {"http://img.example.com/x", "http://www.example.com/", "s=1; Domain=.example.com", true},
      {"http://example.com/x", "http://www.example.com/", "s=1; domain=example.com", true},
      {"http://img.example.com/x", "http://www.example.com/", "s=1;DOMAIN = EXAMPLE.COM ", true},
      {"http://badexample.com/x", "http://www.example.com/", "s=1; domain=example.com", false},
      {"http://example.com.evil/x", "http://www.example.com/", "s=1; domain=example.com", false},
      // A server cannot set a cookie for a domain it is not in.
      {"http://bank.com/x", "http://evil.com/", "s=1; domain=bank.com", false},
      // A bare public suffix reaches no site; a dotless host keeps its own cookie only.
      {"http://other.com/x", "http://www.example.com/", "s=1; domain=com", false},
      {"http://www.example.com/x", "http://www.example.com/", "s=1; Domain=.COM", false},
      {"http://www.example.com/x", "http://www.example.com/", "s=1; domain=..com", false},
      {"http://intranet/x", "http://intranet/", "s=1; domain=intranet", true},
      {"http://a.intranet/x", "http://intranet/", "s=1; domain=intranet", false},
      {"http://intranet/x", "http://a.intranet/", "s=1; domain=intranet", false},
      // Path attribute, byte-exact prefix.
      {"http://h/app/x", "http://h/other/", "s=1; path=/app", true},
      {"http://h/App/x", "http://h/other/", "s=1; path=/app", false},
      {"http://h/x", "http://h/other/", "s=1; path=/", true},
      // Secure cookies stay on https.
      {"https://h/x", "https://h/", "s=1; Secure", true},
      {"http://h/x", "https://h/", "s=1; secure", false},
      // Broken entries never match.
      {"http://h/x", "http://h/", "", false},
      {"http://h/x", "not a url", "s=1", false},
      {"not a url", "http://h/", "s=1", false},
  };
  for (const CookieCase& c : cases)
    EXPECT_EQ(myglobal::MG_Cookie(c.url, Entry(c.origin, c.cookie)), c.sent)
        << c.url << " <- " << c.origin << " | " << c.cookie;
  EXPECT_FALSE(myglobal::MG_Cookie("http://h/x", "http://h/ s=1"));  // no Chr(1)
}

struct AuthCase {
  const char* url;
  bool found;
  const char* id;
};

TEST(MG_Authorization, LongestPrefixOnHostBoundary) {
  const std::vector<std::string> entries = {
      "",
      "\tnoprefix\tx",
      "http://a.example\tsite\tp1",
      "http://a.example/private/\tprivate\tp2",
      "HTTP://A.EXAMPLE/PRIVATE/\tshadowed\tp3",
      "http://b.example:8080\tport\tp4",
      "https://c.example/files\tfiles\tp5",
  };
  const AuthCase cases[] = {
      {"http://a.example/", true, "site"},
      {"http://a.example", true, "site"},
      {"http://A.Example/x", true, "site"},
      {"http://a.example:81/x", true, "site"},
      {"http://a.example?x", true, "site"},
      {"http://a.example/private/f.zip", true, "private"},
      {"http://a.example/Private/f.zip", true, "private"},
      {"http://a.example.evil.net/", false, ""},
      {"http://a.examplex/", false, ""},
      {"http://a.example@evil.net/", false, ""},
      {"http://b.example:8080/x", true, "port"},
      {"http://b.example:80800/x", false, ""},
      {"https://c.example/filesystem", true, "files"},  // ends after the host: plain prefix
      {"http://c.example/files", false, ""},
  };
  for (const AuthCase& c : cases) {
    std::string id = "unchanged", password = "unchanged";
    EXPECT_EQ(myglobal::MG_Authorization(c.url, entries, id, password), c.found) << c.url;
    EXPECT_EQ(id, c.found ? c.id : "unchanged") << c.url;
  }
  std::string id, password;
  ASSERT_TRUE(myglobal::MG_Authorization("http://a.example/private/", entries, id, password));
  EXPECT_EQ(password, "p2");
}

}  // namespace
