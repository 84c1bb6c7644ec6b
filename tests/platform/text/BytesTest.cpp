/*
 * Checks the text functions for fields, slices, searches, trimming, replacing and single
 * characters against literal results, mostly with tables of cases. Two families are compared
 * throughout: names ending in B count or match bytes, while their plain counterparts count UTF-8
 * characters or ignore ASCII case. Positions start at 1, and 0 means "not found". Japanese text at
 * three bytes per character makes a mix-up of byte and character positions show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Utf8.h"

namespace {

// "日本語テキスト": 7 characters, 21 bytes of UTF-8.
const std::string kJa = "日本語テキスト";

// One split: field is what NthFieldB must return for the 1-based index n, and count is the number
// of fields in the whole text, whatever n is.
struct FieldCase {
  std::string text, sep;
  int64_t n;
  std::string field;
  int64_t count;
};

TEST(Fields, SplitAndCountByteWise) {
  // An index below 1 returns the whole text, one past the last field returns empty text, and even
  // empty text has one field. Matches do not overlap: "aaa" split at "aa" uses up the first two
  // bytes and leaves "a" as field 2.
  const FieldCase cases[] = {
      {"a,b,c", ",", 2, "b", 3},
      {"a,b,c", ",", 3, "c", 3},
      {"a,b,c", ",", 4, "", 3},
      {"a,b,c", ",", 0, "a,b,c", 3},
      {"a,b,c", ",", -1, "a,b,c", 3},
      {"abc", ",", 1, "abc", 1},
      {"abc", ",", 2, "", 1},
      {"", ",", 1, "", 1},
      {"", ",", 2, "", 1},
      {",a", ",", 1, "", 2},
      {",a", ",", 2, "a", 2},
      {"a,", ",", 2, "", 2},
      {"a,,b", ",", 2, "", 3},
      {"x<>y<>z", "<>", 3, "z", 3},
      {"aaa", "aa", 2, "a", 2},
      {"xay", "A", 1, "xay", 1},
      {"a,b,,d", ",", 3, "", 4},
      {"a,b,,d", ",", 5, "", 4},
      // The separator is matched as bytes, also inside multi-byte characters.
      {kJa, "語", 2, "テキスト", 2},
      {kJa + "、" + kJa, "、", 2, kJa, 2},
      // An empty separator is never found.
      {"abc", "", 1, "abc", 1},
      {"abc", "", 2, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " | " + c.sep + " | " + std::to_string(c.n));
    EXPECT_EQ(pf::NthFieldB(c.text, c.sep, c.n), c.field);
    EXPECT_EQ(pf::CountFieldsB(c.text, c.sep), c.count);
  }
}

TEST(Fields, LongTextsAgreeWithAPlainScan) {
  // Separators at uneven gaps, so that fields start and end on every side of the 16- and
  // 64-byte blocks the scanner counts in.
  std::string text;
  std::vector<std::string> fields;
  for (int i = 0; i < 120; ++i) {
    // Lengths run from 0 to 22 in steps of 7 modulo 23: 0, 7, 14, 21, 5 and so on. Some fields are
    // therefore empty, and the changing letter shows when a neighbour is returned instead.
    fields.push_back(std::string(static_cast<size_t>(i * 7 % 23), static_cast<char>('a' + i % 26)));
    // No separator follows the last field, as a trailing one would add an empty 121st field.
    text += fields.back() + (i + 1 < 120 ? "\r" : "");
  }
  ASSERT_EQ(pf::CountFieldsB(text, "\r"), 120);
  // Index 121 is one past the end and must give empty text.
  for (int n = 1; n <= 121; ++n)
    EXPECT_EQ(pf::NthFieldB(text, "\r", n), n <= 120 ? fields[static_cast<size_t>(n - 1)] : "")
        << "field " << n;
}

TEST(Fields, CaseBlindFormsFoldAsciiOnly) {
  EXPECT_EQ(pf::NthField("xAy", "a", 2), "y");
  EXPECT_EQ(pf::CountFields("1SEP2sep3", "sep"), 3);
  // The byte form matches only the lower-case "sep", which leaves "1SEP2" and "3".
  EXPECT_EQ(pf::CountFieldsB("1SEP2sep3", "sep"), 2);
}

TEST(Bytes, SlicesCountBytesFromOneAndClamp) {
  EXPECT_EQ(pf::LenB(kJa), 21);
  EXPECT_EQ(pf::LeftB(kJa, 3), "日");
  EXPECT_EQ(pf::LeftB(kJa, 4), "日\xE6");  // a byte slice may cut a character
  EXPECT_EQ(pf::LeftB("abc", 0), "");
  EXPECT_EQ(pf::LeftB("abc", -2), "");
  EXPECT_EQ(pf::LeftB("abc", 10), "abc");
  EXPECT_EQ(pf::RightB(kJa, 12), "テキスト");
  EXPECT_EQ(pf::RightB("abc", 10), "abc");
  EXPECT_EQ(pf::RightB("abc", 0), "");
  // Bytes 4 to 9 are the second and third characters, three bytes each.
  EXPECT_EQ(pf::MidB(kJa, 4, 6), "本語");
  EXPECT_EQ(pf::MidB("abcdef", 3), "cdef");
  // A start of 0 is raised to 1 and the length stays whole, so two bytes come back, not one.
  EXPECT_EQ(pf::MidB("abcdef", 0, 2), "ab");
  EXPECT_EQ(pf::MidB("abcdef", 6, 9), "f");
  EXPECT_EQ(pf::MidB("abcdef", 7), "");
  EXPECT_EQ(pf::MidB("abcdef", 2, 0), "");
}

TEST(Bytes, SearchesAreExactOrAsciiCaseBlind) {
  // Both results are 1-based byte positions in the whole text, not offsets from start: exact is
  // for InStrB, blind for InStr.
  struct Case {
    int64_t start;
    std::string text, find;
    int64_t exact, blind;
  };
  // Three characters of three bytes precede "テキスト", so it is found at byte 10 and no longer from
  // start 11. Empty search text is found at the start itself, up to one past the end: 4 works for
  // "abc", 5 gives 0.
  const Case cases[] = {
      {1, "Content-Type", "type", 0, 9},
      {1, "abcabc", "bc", 2, 2},
      {3, "abcabc", "bc", 5, 5},
      {6, "abcabc", "bc", 0, 0},
      {1, kJa, "テキスト", 10, 10},
      {11, kJa, "テキスト", 0, 0},
      {1, "abc", "", 1, 1},
      {4, "abc", "", 4, 4},
      {5, "abc", "", 0, 0},
      {-3, "abc", "a", 1, 1},
      {1, "", "a", 0, 0},
      // Folding is ASCII only: the full-width letters stay different.
      {1, "ＡＢ", "ａｂ", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find);
    EXPECT_EQ(pf::InStrB(c.start, c.text, c.find), c.exact);
    EXPECT_EQ(pf::InStr(c.start, c.text, c.find), c.blind);
  }
  EXPECT_EQ(pf::InStrB("xyz", "z"), 3);
}

TEST(Bytes, CaseAndEquality) {
  EXPECT_TRUE(pf::TextEq("Shift_JIS", "SHIFT_jis"));
  EXPECT_FALSE(pf::TextEq("abc", "abcd"));
  EXPECT_FALSE(pf::TextEq("Ｓ", "ｓ"));
  EXPECT_FALSE(pf::BytesEq("Abc", "abc"));
  EXPECT_TRUE(pf::StartsWithText("HTTP://x", "http://"));
  EXPECT_TRUE(pf::EndsWithText("a.JPG", ".jpg"));
  // Only ASCII letters change case; accented letters and Japanese pass through untouched.
  EXPECT_EQ(pf::Uppercase("abcÄé" + kJa), "ABCÄé" + kJa);
  EXPECT_EQ(pf::Lowercase("ÀBC"), "Àbc");
}

TEST(Bytes, TrimRemovesAsciiAndIdeographicSpace) {
  EXPECT_EQ(pf::Trim(" \t\r\n abc \x0B\x0C"), "abc");
  // Besides the ideographic space, the no-break space (C2 A0) is trimmed as well.
  EXPECT_EQ(pf::Trim("\xE3\x80\x80 日本 \xC2\xA0"), "日本");
  EXPECT_EQ(pf::LTrim("  a b  "), "a b  ");
  EXPECT_EQ(pf::RTrim("  a b  "), "  a b");
  EXPECT_EQ(pf::Trim(" \r\n "), "");
  EXPECT_EQ(pf::Trim("\xE3\x80"), "\xE3\x80");  // a cut sequence is no space
}

TEST(Bytes, ReplaceExactAndCaseBlind) {
  EXPECT_EQ(pf::ReplaceAll("A HREF=x Href=y", "href", "href"), "A href=x href=y");
  EXPECT_EQ(pf::ReplaceAllB("A HREF=x href=y", "href", "HREF"), "A HREF=x HREF=y");
  // The single replacement stops after the first match. Ignoring case that is the "X"; the exact
  // form below passes over it and takes the later "x".
  EXPECT_EQ(pf::Replace("aXbxc", "x", "-"), "a-bxc");
  EXPECT_EQ(pf::ReplaceB("aXbxc", "x", "-"), "aXb-c");
  EXPECT_EQ(pf::ReplaceAll("aaaa", "aa", "a"), "aa");  // no rescan of replaced text
  EXPECT_EQ(pf::ReplaceAllB("a:b:c", ":", "："), "a：b：c");
  EXPECT_EQ(pf::ReplaceAllB("abc", "", "x"), "abc");
  EXPECT_EQ(pf::ReplaceAllB("abc", "z", "x"), "abc");
}

TEST(Bytes, ChrBAndAscB) {
  EXPECT_EQ(pf::ChrB(13), "\r");
  // A zero byte is text of length 1, so the expected string needs an explicit length.
  EXPECT_EQ(pf::ChrB(0), std::string(1, '\0'));
  EXPECT_EQ(pf::ChrB(255), "\xFF");
  EXPECT_EQ(pf::AscB("\xE6\x97\xA5"), 0xE6);
  EXPECT_EQ(pf::AscB(""), 0);
}

TEST(Utf8, CharacterFunctions) {
  EXPECT_EQ(pf::Len(kJa), 7);
  EXPECT_EQ(pf::Left(kJa, 3), "日本語");
  EXPECT_EQ(pf::Right(kJa, 4), "テキスト");
  EXPECT_EQ(pf::Mid(kJa, 3, 2), "語テ");
  EXPECT_EQ(pf::Mid(kJa, 7), "ト");
  EXPECT_EQ(pf::Mid(kJa, 8), "");
  EXPECT_EQ(pf::Right(kJa, 99), kJa);
  // The emoji takes four bytes but counts as one character.
  EXPECT_EQ(pf::Left("a😀b", 2), "a😀");
  // A stray byte counts as one character and is never glued to its neighbours.
  const std::string broken = "a\xE6\x97z";
  // The four are "a", E6, 97 and "z": the cut sequence E6 97 counts as two characters.
  EXPECT_EQ(pf::Len(broken), 4);
  EXPECT_EQ(pf::Mid(broken, 2, 1), "\xE6");
  EXPECT_FALSE(pf::IsValidUtf8(broken));
  EXPECT_FALSE(pf::IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(pf::IsValidUtf8("\xC0\xAF"));      // an overlong form
  EXPECT_TRUE(pf::IsValidUtf8(kJa + "😀"));
}

TEST(Utf8, ChrAndAsc) {
  EXPECT_EQ(pf::Chr(0x65E5), "日");
  EXPECT_EQ(pf::Chr(0x1F600), "😀");
  EXPECT_EQ(pf::Chr(65), "A");
  // Surrogates are not characters, so the replacement character U+FFFD comes back.
  EXPECT_EQ(pf::Chr(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(pf::Asc("日本"), 0x65E5);
  EXPECT_EQ(pf::Asc("😀"), 0x1F600);
  // A byte that starts no valid sequence gives its own value.
  EXPECT_EQ(pf::Asc("\xFF"), 0xFF);
  EXPECT_EQ(pf::Asc(""), 0);
}

}  // namespace
