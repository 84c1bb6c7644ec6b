// The window cookie jar's merge: replacement rules, duplicates and the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloadwindow/WindowCookieJar.h"

namespace {

// Builds a jar entry the way the jar keeps it: the URL the cookie came from, one 0x01 byte, then
// the cookie text. The accessors split at that byte, so text without it has no cookie part.
std::string E(const std::string& url, const std::string& cookie) {
  return url + '\x01' + cookie;
}

// The host keeps its port and its letter case, while attribute names are found in any case
// ("Path", "domain"). A URL without a scheme gives an empty host, and a cookie without "=" is its
// own name.
TEST(WindowCookieJar, PartsOfAnEntry) {
  const std::string e = E("http://Host:8080/a/b.html", "sid=1; Path=/a; domain=.host");
  EXPECT_EQ(WindowCookieJar::Host(e), "Host:8080");
  EXPECT_EQ(WindowCookieJar::Name(e), "sid");
  EXPECT_EQ(WindowCookieJar::Path(e), "/a");
  EXPECT_EQ(WindowCookieJar::Domain(e), ".host");
  EXPECT_EQ(WindowCookieJar::Host(E("nohost", "x")), "");
  EXPECT_EQ(WindowCookieJar::Name(E("http://h/", "flag")), "flag");
  EXPECT_EQ(WindowCookieJar::CookieText("no mark"), "");
}

// Each case holds the jar before, the entry merged in and the jar expected after. Order counts,
// since vectors are compared: a replaced entry stays in its position and a new one goes to the
// end.
TEST(WindowCookieJar, MergeRules) {
  struct Case {
    const char* what;
    std::vector<std::string> jar;
    std::string entry;
    std::vector<std::string> after;
  } cases[] = {
      {"empty jar", {}, E("http://h/a", "s=1"), {E("http://h/a", "s=1")}},
      {"same host, name and URL: replaced in place",
       {E("http://h/a", "s=1"), E("http://h/a", "t=1")},
       E("http://h/a", "s=2"),
       {E("http://h/a", "s=2"), E("http://h/a", "t=1")}},
      {"other URL, same path and domain: replaced",
       {E("http://h/a", "s=1; path=/; domain=h")},
       E("http://h/b", "s=2; path=/; domain=h"),
       {E("http://h/b", "s=2; path=/; domain=h")}},
      {"other URL, other path: appended",
       {E("http://h/a", "s=1; path=/a")},
       E("http://h/b", "s=2; path=/b"),
       {E("http://h/a", "s=1; path=/a"), E("http://h/b", "s=2; path=/b")}},
      {"no path nor domain, other URL: replaced",
       {E("http://h/a", "s=1")},
       E("http://h/b", "s=2"),
       {E("http://h/b", "s=2")}},
      {"host and name letter case ignored",
       {E("http://H/a", "S=1")},
       E("http://h/a", "s=2"),
       {E("http://h/a", "s=2")}},
      {"other host: appended",
       {E("http://h/a", "s=1")},
       E("http://g/a", "s=1"),
       {E("http://h/a", "s=1"), E("http://g/a", "s=1")}},
      {"duplicates but for letter case become one",
       {E("http://h/a", "s=1"), E("http://h/a", "t=1"), E("HTTP://H/A", "T=1")},
       E("http://g/x", "u=1"),
       {E("http://h/a", "s=1"), E("http://h/a", "t=1"), E("http://g/x", "u=1")}},
  };
  // The reference is not const because Merge edits the jar of the case in place.
  for (Case& c : cases) {
    WindowCookieJar::Merge(c.jar, c.entry);
    EXPECT_EQ(c.jar, c.after) << c.what;
  }
}

TEST(WindowCookieJar, AFullJarDropsItsOldestAndKeepsTheNewCookie) {
  std::vector<std::string> jar;
  // The 31 entries have different hosts, so the new cookie replaces none of them and has to be
  // appended. That would make 32, so h0 at the front goes and h1 becomes the first.
  for (int i = 0; i < 31; ++i) jar.push_back(E("http://h" + std::to_string(i) + "/", "c=1"));
  WindowCookieJar::Merge(jar, E("http://new/", "session=fresh"));
  ASSERT_EQ(jar.size(), 31u);
  EXPECT_EQ(jar.front(), E("http://h1/", "c=1"));
  EXPECT_EQ(jar.back(), E("http://new/", "session=fresh"));
  // A refreshed cookie of a full jar replaces its entry and the jar keeps its length.
  WindowCookieJar::Merge(jar, E("http://new/", "session=again"));
  // The new entry matches the last one by host, name and URL, so nothing is dropped to make room.
  EXPECT_EQ(jar.size(), 31u);
  EXPECT_EQ(jar.back(), E("http://new/", "session=again"));
}

}  // namespace
