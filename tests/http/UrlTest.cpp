#include <gtest/gtest.h>

#include "http/HeaderField.h"
#include "http/SafeName.h"
#include "http/Url.h"
#include "http/UrlResolve.h"

namespace {

struct ParseCase {
  const char* text;
  const char* scheme;
  const char* userInfo;
  const char* host;
  int port;
  const char* path;
  const char* fragment;
  bool hasPath;
  const char* hostLine;
};

TEST(ParseUrl, SplitsTheParts) {
  const ParseCase cases[] = {
      {"http://example.com/a/b.zip", "http", "", "example.com", 0, "/a/b.zip", "", true,
       "example.com"},
      {"HTTPS://Example.COM:8443/x?q=1#top", "https", "", "example.com", 8443, "/x?q=1", "top",
       true, "example.com:8443"},
      {"http://host:8080", "http", "", "host", 8080, "/", "", false, "host:8080"},
      {"http://host", "http", "", "host", 0, "/", "", false, "host"},
      {"http://host?x=1", "http", "", "host", 0, "/?x=1", "", true, "host"},
      {"http://user:pa:ss@host/p", "http", "user:pa:ss", "host", 0, "/p", "", true, "host"},
      {"http://a@b@evil.net/", "http", "a@b", "evil.net", 0, "/", "", true, "evil.net"},
      {"http://[::1]:8080/p", "http", "", "::1", 8080, "/p", "", true, "[::1]:8080"},
      {"http://[2001:DB8::1]/", "http", "", "2001:db8::1", 0, "/", "", true, "[2001:db8::1]"},
      {"http://host:80/", "http", "", "host", 80, "/", "", true, "host"},
      {"https://host:443/", "https", "", "host", 443, "/", "", true, "host"},
      {"https://host:80/", "https", "", "host", 80, "/", "", true, "host:80"},
      {"http://host:/p", "http", "", "host", 0, "/p", "", true, "host"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = http::ParseUrl(c.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->userInfo, c.userInfo);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->fragment, c.fragment);
    EXPECT_EQ(url->hasPath, c.hasPath);
    EXPECT_EQ(http::HostLineValue(*url), c.hostLine);
  }
}

TEST(ParseUrl, RefusesBrokenUrls) {
  const char* bad[] = {
      "example.com/a",          // no scheme
      "http:///path",           // no host
      "http://host:0/",         // port out of range
      "http://host:65536/",     //
      "http://host:8o/",        //
      "http://[::1/",           // unclosed literal
      "http://[::1]x/",         //
      "http://[zz::1]/",        //
      "http://ho st/",          // blank in host
      "http://host/a\r\nX: y",  // line break anywhere
      "http://host/a\nb",       //
      "1http://host/",          // bad scheme
  };
  for (const char* text : bad) EXPECT_FALSE(http::ParseUrl(text)) << text;
  EXPECT_FALSE(http::ParseUrl(std::string_view("http://ho\0st/", 13)));
}

TEST(ParseUrl, CredentialsAndProxyForm) {
  auto url = http::ParseUrl("http://id:pw@host:81/d/f.txt#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->User(), "id");
  EXPECT_EQ(url->Password(), "pw");
  EXPECT_EQ(url->WithoutCredentials(), "http://host:81/d/f.txt");
  EXPECT_EQ(url->EffectivePort(), 81);
  EXPECT_EQ(http::ParseUrl("https://h/")->EffectivePort(), 443);
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
  EXPECT_TRUE(http::SameOrigin("http://A.example/x", "http://a.example:80/y?z"));
  EXPECT_TRUE(http::SameOrigin("https://u:p@h/", "HTTPS://h:443/"));
  EXPECT_FALSE(http::SameOrigin("http://h/", "https://h/"));
  EXPECT_FALSE(http::SameOrigin("http://h/", "http://h:8080/"));
  EXPECT_FALSE(http::SameOrigin("http://h/", "http://h.evil/"));
  EXPECT_FALSE(http::SameOrigin("http://h/", "not a url"));
}

TEST(RemoveUserInfo, HidesCredentialsOnly) {
  EXPECT_EQ(http::RemoveUserInfo("http://id:secret@host/a@b"), "http://host/a@b");
  EXPECT_EQ(http::RemoveUserInfo("https://a@b@host:8/"), "https://host:8/");
  EXPECT_EQ(http::RemoveUserInfo("http://host/p?mail=a@b"), "http://host/p?mail=a@b");
  EXPECT_EQ(http::RemoveUserInfo("http://id:pw@host"), "http://host");
  EXPECT_EQ(http::RemoveUserInfo("no scheme@here"), "no scheme@here");
}

// User info as ParseUrl reads it, whatever bytes it holds; the words after an ordinary URL
// stay.
TEST(RemoveUserInfoInText, MasksWhatParseUrlTakesAsUserInfo) {
  struct Case {
    const char* text;
    const char* clean;
  };
  const Case cases[] = {
      {"https://me:pa'ss@host/", "https://host/"},  // "'" is a sub-delimiter
      {"a http://u:p@h/ b https://v:q@i?x c ftp://w:r@j#f",
       "a http://h/ b https://i?x c ftp://j#f"},
      {"<http://u:p@h>, \"http://u:p@h\"", "<http://h>, \"http://h\""},
      {"(http://u:p(x)@h)", "(http://h)"},
      {"http://a@b@host:8/", "http://host:8/"},
      {"http://u:%40@[::1]:80/", "http://[::1]:80/"},
      {"http://ユーザ:秘密@host/", "http://host/"},
      // Bytes outside the URL grammar inside the user info.
      {"http://u:p\"w@h/x", "http://h/x"},
      {"say \"http://u:p<w@h\" now", "say \"http://h\" now"},
      {"http://u:{pw}|\\^@h", "http://h"},
      {"http://us\"er:pw@h/", "http://h/"},
      {"http://john smith:pw@host", "http://host"},
      {"http://john q smith:pw@host?x", "http://host?x"},
      {"http://user:pa ss@host and more", "http://host and more"},
      {"http://user:12 3:4@host", "http://host"},
      {"http://ユーザ 名:秘 密@host/", "http://host/"},
      {"GET http://u:p w@h/ HTTP/1.1\r\nHost: h", "GET http://h/ HTTP/1.1\r\nHost: h"},
      {"http://u:p x@h http://v:q\"y@i/", "http://h http://i/"},
      {"http://u:p@h\thttp://v:q@i\rok", "http://h\thttp://i\rok"},
      {"http://u:p\tx@h\thttp://v:q@i\rok", "http://h\thttp://i\rok"},
      // Ordinary URLs, and "@"s that are no user info.
      {"http://host/p?mail=a@b http://h2 mail me@example.org",
       "http://host/p?mail=a@b http://h2 mail me@example.org"},
      {"Could not reach http://host:8080. Ask me@example.org",
       "Could not reach http://host:8080. Ask me@example.org"},
      {"http://host:8080 admin@example.org", "http://host:8080 admin@example.org"},
      {"http://host:8080に接続できません。 me@example.org",
       "http://host:8080に接続できません。 me@example.org"},
      {"\"http://h\" me@example.org, <http://[::1]> to: a@b",
       "\"http://h\" me@example.org, <http://[::1]> to: a@b"},
      {"http://host?to=a b@c http://host#x y@z", "http://host?to=a b@c http://host#x y@z"},
      {"http://u:p\r\nx@h", "http://u:p\r\nx@h"},  // ParseUrl refuses line ends anywhere
      {"no url: user:pw@host", "no url: user:pw@host"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http::RemoveUserInfoInText(c.text), c.clean) << c.text;
}

// Long lines: every blank follows a host and starts a word with a password, or every URL has
// no user info at all. Both stay linear.
TEST(RemoveUserInfoInText, LongLines) {
  std::string words = "http://u:p";
  std::string urls;
  for (int i = 0; i < 100000; ++i) {
    words += " a:b@c";
    urls += "http://h ";
  }
  const std::string clean = http::RemoveUserInfoInText(words);
  EXPECT_TRUE(clean == "http://c") << clean.substr(0, 80);
  EXPECT_TRUE(http::RemoveUserInfoInText(urls + "@") == urls + "@");
}

// RFC 3986 section 5.4 with its own base, plus the forms redirects use.
TEST(ResolveReference, FollowsRfc3986) {
  const char* base = "http://a/b/c/d;p?q";
  const std::pair<const char*, const char*> cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"  /trimmed  ", "http://a/trimmed"},
      {"https://other:8443/x/../y", "https://other:8443/y"},
  };
  for (const auto& [ref, expected] : cases)
    EXPECT_EQ(http::ResolveReference(base, ref), expected) << "ref " << ref;
  EXPECT_EQ(http::ResolveReference("http://h:8080", "file.zip"), "http://h:8080/file.zip");
}

TEST(FindHeader, MatchesWholeNamesOnly) {
  const std::string head =
      "HTTP/1.1 302 Found\r\n"
      "Content-Location: /wrong\r\n"
      "X-Location: /wrong\r\n"
      "location:   /right  \r\n"
      "Set-Cookie: a=1\r\n"
      "  Set-Cookie: folded\r\n"
      "SET-COOKIE: b=2; path=/\r\n"
      "\r\n"
      "Location: /body";
  EXPECT_EQ(http::FindHeader(head, "Location"), "/right");
  EXPECT_EQ(http::FindHeader(head, "Location:"), "/right");
  EXPECT_EQ(http::FindHeader(head, "Content-Location"), "/wrong");
  EXPECT_FALSE(http::FindHeader(head, "Content-Type"));
  EXPECT_EQ(http::FindHeaders(head, "set-cookie"),
            (std::vector<std::string>{"a=1", "b=2; path=/"}));
  EXPECT_EQ(http::FindHeader("HTTP/1.0 200 OK\nContent-Length: 5\n\n", "content-length"), "5");
}

TEST(StripLineBreaks, RemovesCrLfAndNul) {
  EXPECT_EQ(http::StripLineBreaks(std::string("ua\r\nX-Evil: 1\0end", 18)), "uaX-Evil: 1end");
  EXPECT_EQ(http::StripLineBreaks("plain value"), "plain value");
}

TEST(SafePathComponent, GivesOneHarmlessName) {
  const std::pair<std::string, std::string> cases[] = {
      {"file.zip", "file.zip"},
      {"../../etc/passwd", ".. .. etc passwd"},
      {"a/b", "a b"},
      {"c:d", "c d"},
      {std::string("nul\0byte", 8), "nul byte"},
      {"line\r\nbreak\ttab", "line  break tab"},
      {"  padded  ", "padded"},
      {"", ""},
      {"   ", ""},
      {".", ""},
      {"..", ""},
      {"/", ""},
      {"...", "..."},
      {"日本語.txt", "日本語.txt"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(http::SafePathComponent(in), out) << in;
}

// A server's name is made safe alike and never names a hidden file.
TEST(SafeServerName, ReplacesTheLeadingDots) {
  const std::pair<std::string, std::string> cases[] = {
      {".bashrc", "_bashrc"},
      {"..", "__"},
      {".", "_"},
      {"...", "___"},
      {" \t.profile ", "_profile"},
      {"/.ssh/config", "_ssh config"},
      {"a.b.c", "a.b.c"},
      {"../../x11", "__ .. x11"},
      {"", ""},
      {"  ", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(http::SafeServerName(in), out) << in;
}

TEST(SafePathComponent, CutsLongNamesOnCharacterBoundaries) {
  std::string jp;
  for (int i = 0; i < 100; ++i) jp += "あ";  // 300 bytes
  std::string cut = http::SafePathComponent(jp);
  EXPECT_EQ(cut.size(), 255u);  // 85 whole characters
  EXPECT_EQ(cut, jp.substr(0, 255));

  std::string withExt = http::SafePathComponent(jp + ".jpeg");
  EXPECT_LE(withExt.size(), 255u);
  EXPECT_EQ(withExt.substr(withExt.size() - 5), ".jpeg");
  EXPECT_EQ(withExt.substr(0, withExt.size() - 5), jp.substr(0, 249));  // 83 characters

  std::string ascii(300, 'x');
  EXPECT_EQ(http::SafePathComponent(ascii).size(), 255u);

  // Bytes that are no UTF-8 (a run of continuation bytes) are cut where the limit falls; the
  // name never shrinks to its extension or to ".".
  for (const std::string& tail : {std::string("."), std::string(".zip"), std::string()}) {
    const std::string broken = "a" + std::string(300, '\xA2') + tail;
    const std::string name = http::SafePathComponent(broken);
    EXPECT_EQ(name.size(), 255u) << tail;
    EXPECT_EQ(name.substr(0, 2), "a\xA2") << tail;
  }
}

}  // namespace
