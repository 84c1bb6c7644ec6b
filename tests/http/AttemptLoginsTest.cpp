#include "http/AttemptLogins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using http::AttemptLogins;

const char* kGiven = "http://bo%20b%40x:p%40ss@a.example:8080/dir/f.zip";

AttemptLogins Make(bool itemLogin, bool listOn) {
  AttemptLogins::Given g;
  g.url = kGiven;
  if (itemLogin)
    g.itemLogin = AttemptLogins::Login{.set = true, .id = "own", .password = "pw", .option = 0};
  g.listOn = listOn;
  g.listOption = 0;
  g.list = {"http://b.example/\tlistB\tpwB", "http://a.example:8080/\tlistA\tpwA"};
  g.itemCookies = {"sid=1", "t=2"};
  return AttemptLogins(std::move(g));
}

// Who sends what where: the login written in the item's URL and the item's own login stay on
// that origin (scheme, host, port); other origins ask the list when it is on; a login
// written in the URL asked for comes first.
TEST(AttemptLoginsTest, EachOriginGetsItsOwnLogin) {
  struct Case {
    const char* url;
    bool itemLogin;
    bool listOn;
    bool set;
    std::string id;
    std::string password;
    int option;
  };
  const std::vector<Case> cases = {
      {"http://a.example:8080/other/g.zip", false, false, true, "bo b@x", "p@ss", 1},
      {"http://A.EXAMPLE:8080/x", true, true, true, "bo b@x", "p@ss", 1},
      {"http://a.example/dir/f.zip", false, false, false, "", "", 0},
      {"https://a.example:8080/dir/f.zip", false, false, false, "", "", 0},
      {"http://a.example/dir/f.zip", false, true, true, "", "", 0},
      {"http://b.example/g.zip", true, true, true, "listB", "pwB", 0},
      {"http://b.example/g.zip", true, false, false, "", "", 0},
      {"http://u:v@b.example/g.zip", false, false, true, "u", "v", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const AttemptLogins::Login l = Make(c.itemLogin, c.listOn).For(c.url);
    EXPECT_EQ(l.set, c.set);
    EXPECT_EQ(l.id, c.id);
    EXPECT_EQ(l.password, c.password);
    EXPECT_EQ(l.option, c.option);
  }
}

TEST(AttemptLoginsTest, TheItemsOwnLoginWhenItsUrlCarriesNone) {
  AttemptLogins::Given g;
  g.url = "http://a.example/f";
  g.itemLogin =
      AttemptLogins::Login{.set = true, .id = "own", .password = "p\r\nX: 1", .option = 1};
  g.listOn = true;
  g.list = {"http://a.example/\tlistA\tpwA"};
  const AttemptLogins logins(std::move(g));
  EXPECT_EQ(logins.For("http://a.example/g").id, "own");
  EXPECT_EQ(logins.For("http://a.example/g").password, "pX: 1");  // never a header line of its own
  EXPECT_EQ(logins.For("http://a.example:81/g").id, "");
}

TEST(AttemptLoginsTest, TheItemsCookiesGoOnlyToItsHost) {
  const AttemptLogins logins = Make(false, false);
  const std::vector<std::string> own = {"sid=1", "t=2"};
  EXPECT_EQ(logins.CookiesFor("http://a.example:8080/x"), own);
  EXPECT_EQ(logins.CookiesFor("https://a.example/y"), own);  // a cookie's domain has no port
  EXPECT_TRUE(logins.CookiesFor("http://b.example/x").empty());
  EXPECT_TRUE(logins.CookiesFor("http://a.example.evil.net/x").empty());
  EXPECT_TRUE(logins.CookiesFor("not a url").empty());
  EXPECT_TRUE(AttemptLogins().CookiesFor(kGiven).empty());
}

}  // namespace
