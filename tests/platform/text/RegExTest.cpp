/*
 * Checks search and replace on byte strings, through both the reusable pf::RegEx object and the
 * one-shot functions. A RegEx holds its pattern, replacement and options as fields that can be
 * changed between calls, and it keeps hold of the text it searched last. Match positions count
 * bytes from 1, and a caller loops by feeding the end of one match in as the next start.
 */
#include <gtest/gtest.h>

#include "platform/text/RegEx.h"

namespace {

TEST(RegEx, ReplaceAllIgnoresCaseByDefault) {
  struct Case {
    std::string text, pattern, with, out;
  };
  const Case cases[] = {
      {"<A HREF='x'>Href</a>", "href", "href", "<A href='x'>href</a>"},
      {"<BR><Br><br>", "<BR>", "<br>", "<br><br><br>"},
      {"JAVASCRIPT:go()", "JavaScript:", "javascript:", "javascript:go()"},
      {"content-type: text/html; CharSet=EUC-JP",
       "Charset=", "charset=", "content-type: text/html; charset=EUC-JP"},
      {"abc", "x", "y", "abc"},
      {"2024-05-06", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/\\1", "06/05/2024"},
      {"a.b", "\\.", "$$\\\\", "a$\\b"},
      {"ab", "", "-", "-a-b-"},
      {"日本語テキスト", "本.", "[$0]", "日[本語]テキスト"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern);
    pf::RegEx re(c.pattern, c.with);
    // A RegEx replaces only the first match unless this is set, whereas RegExReplaceAll needs no
    // option.
    re.options.ReplaceAllMatches = true;
    EXPECT_EQ(re.Replace(c.text), c.out);
    EXPECT_EQ(pf::RegExReplaceAll(c.text, c.pattern, c.with), c.out);
  }
}

TEST(RegEx, CaseSensitiveAndFirstOnly) {
  EXPECT_EQ(pf::RegExReplaceAll("Aa", "a", "x", true), "Ax");
  pf::RegEx once("a", "x");
  EXPECT_EQ(once.Replace("AaA"), "xaA");
}

TEST(RegEx, BytesOutsideMatchesStayExact) {
  // Invalid UTF-8 and a length-changing replacement around it.
  const std::string text = "\xFF\x82 src=\xE6\x97 SRC";
  EXPECT_EQ(pf::RegExReplaceAll(text, "src", "SOURCE"), "\xFF\x82 SOURCE=\xE6\x97 SOURCE");
}

TEST(RegEx, SearchGivesGroupsAndBytePositions) {
  auto m = pf::RegExSearch("日本 http://a.example/x.JPG end", "(https?)://([^/]+)/\\S+\\.jpg");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->Text(), "http://a.example/x.JPG");
  EXPECT_EQ(m->Position(), 8);
  EXPECT_EQ(m->SubExpressionCount(), 3);
  EXPECT_EQ(m->SubExpressionString(2), "a.example");
  EXPECT_EQ(m->SubExpressionStartB(2), 15);
  EXPECT_EQ(m->SubExpressionString(9), "");

  auto optional = pf::RegExSearch("ac", "a(b)?c");
  ASSERT_TRUE(optional.has_value());
  // A group that took no part in the match has position 0, which a real match cannot have.
  EXPECT_EQ(optional->SubExpressionStartB(1), 0);

  pf::RegEx re("\\d+");
  auto second = re.Search("a1b22", 3);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->Text(), "22");
  EXPECT_EQ(second->Position(), 4);
  EXPECT_FALSE(re.Search("a1b22", 6).has_value());
  EXPECT_FALSE(pf::RegExSearch("abc", "x").has_value());
}

// A loop of searches through one large page maps the page once, not once per search; a
// different text (even one of the same length) is mapped afresh.
TEST(RegEx, KeepsTheMappingOfItsTextAcrossSearches) {
  std::string page;
  for (int i = 0; i < 5000; ++i) page += "<a href=\"/p" + std::to_string(i) + ".jpg\">日本</a>\n";
  pf::RegEx re("href=\"([^\"]+)\"");
  int found = 0;
  int64_t start = 1;
  std::string last;
  while (auto m = re.Search(page, start)) {
    ++found;
    last = m->SubExpressionString(1);
    // The next start is the byte just after the match: the first one begins at 4 and is 14 long,
    // so the search resumes at 18.
    start = m->Position() + static_cast<int64_t>(m->Text().size());
  }
  EXPECT_EQ(found, 5000);
  EXPECT_EQ(last, "/p4999.jpg");
  EXPECT_EQ(re.MappedBytes(), static_cast<int64_t>(page.size()));

  std::string other = page;
  other.replace(other.find("/p0.jpg"), 7, "/q0.jpg");
  auto first = re.Search(other);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->SubExpressionString(1), "/q0.jpg");
  // The count adds up over the object's life: one page for the 5000 searches, then one more for
  // the changed text.
  EXPECT_EQ(re.MappedBytes(), 2 * static_cast<int64_t>(page.size()));
  EXPECT_EQ(re.Replace("x href=\"a\""), "x ");
}

TEST(RegEx, LineAnchorsSeeEveryLineEnd) {
  EXPECT_TRUE(pf::RegExSearch("one\rtwo", "^two$").has_value());
  EXPECT_TRUE(pf::RegExSearch("one\r\ntwo\n", "^one$").has_value());
  pf::RegEx whole("^two$");
  whole.options.TreatTargetAsOneLine = true;
  EXPECT_FALSE(whole.Search("one\rtwo").has_value());
  EXPECT_TRUE(pf::RegExSearch("x/a.jpg", "\\.jpg$").has_value());
}

TEST(RegEx, RejectedPatternReportsTheEngineMessage) {
  pf::RegEx re("(abc", "x");
  re.options.ReplaceAllMatches = true;
  EXPECT_FALSE(re.IsValid());
  EXPECT_NE(re.ErrorText().find("missing closing parenthesis"), std::string::npos)
      << re.ErrorText();
  EXPECT_NE(re.ErrorText().find("offset 4"), std::string::npos) << re.ErrorText();
  EXPECT_FALSE(re.Search("(abc").has_value());
  EXPECT_EQ(re.Replace("(abc"), "(abc");
  // A new pattern alone clears the error; the replacement "x" and ReplaceAllMatches stay in force.
  re.SearchPattern = "abc";
  EXPECT_TRUE(re.IsValid());
  EXPECT_EQ(re.ErrorText(), "");
  EXPECT_EQ(re.Replace("(abc"), "(x");
}

}  // namespace
