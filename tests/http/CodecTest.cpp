#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "http/HTMLTAGmodule.h"
#include "http/URIed.h"

namespace {

using Pair = std::pair<std::string, std::string>;

TEST(MG_URLEncode, FollowsTheSetting) {
  EXPECT_EQ(URIed::MG_URLEncode("/a b/c d", 0), "/a b/c d");
  EXPECT_EQ(URIed::MG_URLEncode("/a b/日", 1), "/a%20b/日");
  EXPECT_EQ(URIed::MG_URLEncode("/a b", 2), "/a%20b");
  EXPECT_EQ(URIed::MG_URLEncode("/a b", 3), "");
  EXPECT_EQ(URIed::MG_URLEncode("/a b", -1), "");
}

TEST(MG_URLencode_UTF8, EncodesThePathKeepingStructure) {
  const Pair cases[] = {
      // Plain URL characters only: unchanged, even "%" not before hex digits.
      {"http://host:8080/a/b_c.zip", "http://host:8080/a/b_c.zip"},
      {"/100%", "/100%"},
      // The path is encoded, its structure kept.
      {"http://host:8080/日本/a b.zip", "http://host:8080/%E6%97%A5%E6%9C%AC/a%20b.zip"},
      {"/~user/x y", "/%7Euser/x%20y"},
      {"/a%20b c", "/a%20b%20c"},
      {"/50%off now", "/50%25off%20now"},
      {"/a;b=c,d&e+(f)'!$*@ <>", "/a;b=c,d&e+(f)'!$*@%20%3C%3E"},
      // Query kept unencoded, empty "?"-fields dropped; fragment between first and second "#".
      {"/a b?x=1 2", "/a%20b?x=1 2"},
      {"/a b?x??y?", "/a%20b?x?y"},
      {"/a b?", "/a%20b?"},
      {"/a b#frag#more", "/a%20b#frag"},
      {"/a b?q#f", "/a%20b?q#f"},
      {"/a b#", "/a%20b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(URIed::MG_URLencode_UTF8(in), out) << in;
}

TEST(MG_TargetEncode, EscapesWhatNoPathOrQueryMayHold) {
  const Pair cases[] = {
      {"/ok/a_b-c.~d?x=1&y=(2);z=*,!$'+:@/?", "/ok/a_b-c.~d?x=1&y=(2);z=*,!$'+:@/?"},
      {"/ok/tab\t1.txt", "/ok/tab%091.txt"},
      {"/a b\"c\"?q=x y", "/a%20b%22c%22?q=x%20y"},
      {"/<>\\^`{|}[]", "/%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
      {"/%E6%97%A5/%zz/100%", "/%E6%97%A5/%25zz/100%25"},  // escapes stay, a lone "%" does not
      {"/日", "/%E6%97%A5"},
      {std::string("/a\0b\x7f\r\n", 7), "/a%00b%7F%0D%0A"},
      // Absolute: scheme and authority as they are; the first "#" begins the fragment.
      {"http://user@[::1]:8080/a b?c d#e f#g", "http://user@[::1]:8080/a%20b?c%20d#e%20f%23g"},
      {"https://host?q r", "https://host?q%20r"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(URIed::MG_TargetEncode(in), out) << in;
}

TEST(URLencode, FormEncodesBytes) {
  EXPECT_EQ(URIed::URLencode("aZ09*-._"), "aZ09*-._");
  EXPECT_EQ(URIed::URLencode("a b&c=d/e~"), "a+b%26c%3Dd%2Fe%7E");
  EXPECT_EQ(URIed::URLencode(std::string("\x01\x0f\xff", 3)), "%01%0F%FF");
  EXPECT_EQ(URIed::URLencode("日"), "%E6%97%A5");
  EXPECT_EQ(URIed::URLencode("\x93\xfa"), "%93%FA");  // a Shift_JIS character, lead byte first
}

TEST(MG_URLEncode2, EncodesEverythingButUnreserved) {
  EXPECT_EQ(URIed::MG_URLEncode2("a b+c/d*e-f.g_h~"), "a%20b%2Bc%2Fd*e-f.g_h%7E");
  EXPECT_EQ(URIed::MG_URLEncode2("あ"), "%E3%81%82");
}

TEST(MG_URLDecode, DecodesEscapesOnly) {
  const Pair cases[] = {
      {"a%20b+c", "a b+c"},
      {"%E3%81%82", "あ"},
      {"%e3%81%82", "あ"},
      {"100%", "100%"},
      {"%zz%4", "%zz%4"},
      {"%2", "%2"},
      {"%00x", std::string("\0x", 2)},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(URIed::MG_URLDecode(in), out) << in;
}

TEST(MG_URLDecode2, DecodesByHand) {
  const Pair cases[] = {
      {"a+b", "a b"},
      {"no escapes", "no escapes"},
      {"x%41y%42", "xAyB"},
      {"%E3%81%82", "あ"},
      {"a%", std::string("a\0", 2)},
      {"%4zrest", "\x04rest"},
      {"%zzrest", std::string("\0rest", 5)},
      {"%2+%2B", "\x02+"},                  // the blank made of "+" is part of the first code
      {"%あいう", std::string("\0う", 4)},  // the code is two characters, not two bytes
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(URIed::MG_URLDecode2(in), out) << in;
}

TEST(MG_DecodeEscapeHTML, DecodesReferencesOnly) {
  EXPECT_EQ(URIed::MG_DecodeEscapeHTML("a&amp;b &lt;p&gt; &#12354;&#x3042; %41 &bogus;"),
            "a&b <p> ああ %41 &bogus;");
}

TEST(MG_HTMLtoTEXT2, StripsMarkupAndBlanks) {
  const Pair cases[] = {
      {"<html><HEAD><title>t</title></Head ><body>Hello <b>World</b></body></html>", "HelloWorld"},
      {"a<script type=x>if (a<b) x();</SCRIPT>b", "ab"},
      {"a<!-- <p>hidden</p> -->b", "ab"},
      {"line1\r\nline2\tx", "line1line2x"},
      {"全角\xE3\x80\x80\xE3\x80\x80空白 と 半角", "全角空白と半角"},
      {"&amp; &lt;kept&gt;", "&amp;&lt;kept&gt;"},
      {"a < b", "a<b"},  // no closing ">": the text stays
      {"<head>never closed<p>x</p>", "neverclosedx"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(HTMLTAGmodule::MG_HTMLtoTEXT2(in), out) << in;
}

}  // namespace
