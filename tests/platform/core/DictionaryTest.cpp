/*
 * Checks the ordered dictionary and the Variant values it holds by default. Keys match without
 * regard to ASCII case, while order and spelling come from the first insertion. A text argument
 * selects an entry by key and an integer selects it by position, and both raise when nothing is
 * there.
 */
#include "platform/core/Dictionary.h"

#include <gtest/gtest.h>

namespace {

TEST(Dictionary, KeysIgnoreAsciiCaseAndKeepFirstSpellingAndOrder) {
  pf::Dictionary d;
  d.Value("Content-Type", "text/html");
  d.Value("Host", "example.com");
  d.Value("CONTENT-TYPE", "image/png");  // replaces in place

  ASSERT_EQ(d.Count(), 2u);
  EXPECT_TRUE(d.HasKey("content-type"));
  EXPECT_EQ(d.Value("content-TYPE").StringValue(), "image/png");
  EXPECT_EQ(d.Key(0), "Content-Type");
  EXPECT_EQ(d.Key(1), "Host");
  EXPECT_EQ(d.Value(1).StringValue(), "example.com");
}

TEST(Dictionary, NonAsciiBytesCompareExactly) {
  pf::Dictionary d;
  // Case folding covers ASCII letters only: the accented letters differ in their bytes and so make
  // another key, while "t" and "T" still match.
  d.Value("\xC3\x89t\xC3\xA9", 1);              // "Été"
  EXPECT_FALSE(d.HasKey("\xC3\xA9t\xC3\xA9"));  // "été"
  EXPECT_TRUE(d.HasKey("\xC3\x89T\xC3\xA9"));
}

TEST(Dictionary, HasKeyIsTrueForEmptyAndNilValues) {
  pf::Dictionary d;
  d.Value("empty", "");
  d.Value("nil", pf::Variant());
  EXPECT_TRUE(d.HasKey("EMPTY"));
  EXPECT_TRUE(d.HasKey("Nil"));
  EXPECT_FALSE(d.HasKey("other"));
  EXPECT_EQ(d.Lookup("other", "fallback").StringValue(), "fallback");
  // An entry that holds empty text counts as present, so the fallback is not used.
  EXPECT_EQ(d.Lookup("empty", "fallback").StringValue(), "");
}

TEST(Dictionary, RemoveKeepsOrderAndLookupOfTheRest) {
  pf::Dictionary d;
  for (const char* k : {"a", "b", "c", "d"}) d.Value(k, k);
  d.Remove("B");
  ASSERT_EQ(d.Count(), 3u);
  EXPECT_EQ(d.Key(0), "a");
  EXPECT_EQ(d.Key(1), "c");
  EXPECT_EQ(d.Key(2), "d");
  EXPECT_EQ(d.Value("d").StringValue(), "d");  // index of later keys moved down
  // A key that was removed and added again goes to the end and does not return to its old place.
  d.Value("b", "again");
  EXPECT_EQ(d.Key(3), "b");
  d.Clear();
  EXPECT_EQ(d.Count(), 0u);
  EXPECT_FALSE(d.HasKey("a"));
}

TEST(Dictionary, MissingKeysAndIndexesRaise) {
  pf::Dictionary d;
  d.Value("k", 1);
  EXPECT_THROW(d.Value("missing"), pf::KeyNotFoundException);
  EXPECT_THROW(d.Remove("missing"), pf::KeyNotFoundException);
  EXPECT_THROW(d.Key(1), pf::OutOfBoundsException);
  // The integer picks the overload by position, so this raises the bounds error and not the
  // missing-key error.
  EXPECT_THROW(d.Value(-1), pf::OutOfBoundsException);
}

TEST(Dictionary, TemplateHoldsOtherValueTypes) {
  pf::DictionaryOf<std::vector<int>> d;
  d.Value("List", {1, 2});
  EXPECT_EQ(d.Value("LIST").size(), 2u);
}

TEST(Variant, ReadsConvertBetweenTextAndNumbers) {
  // Reading a number takes the leading digits and ignores the rest; text without any gives 0.
  EXPECT_EQ(pf::Variant("12abc").IntegerValue(), 12);
  EXPECT_DOUBLE_EQ(pf::Variant(" 2.5").DoubleValue(), 2.5);
  EXPECT_EQ(pf::Variant("x").IntegerValue(), 0);
  EXPECT_EQ(pf::Variant(42).StringValue(), "42");
  EXPECT_EQ(pf::Variant(0.5).StringValue(), "0.5");
  EXPECT_EQ(pf::Variant().StringValue(), "");
  EXPECT_TRUE(pf::Variant().IsNil());
  EXPECT_TRUE(pf::Variant("TRUE").BooleanValue());
  EXPECT_FALSE(pf::Variant("yes").BooleanValue());
  // A value beyond the 64-bit range stops at the largest integer.
  EXPECT_EQ(pf::Variant(1e30).IntegerValue(), INT64_MAX);
}

}  // namespace
