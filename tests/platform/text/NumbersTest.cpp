/*
 * Tables of inputs and expected results pin down how text is read as numbers and how numbers are
 * written as text. Each loop sets a SCOPED_TRACE naming its row, since one expectation line serves
 * the whole table.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/Numbers.h"

namespace {

TEST(Numbers, ValReadsTheNumberAtTheStart) {
  struct Case {
    std::string text;
    double value;
  };
  // Reading stops at the first character that cannot continue a number: "1e+" gives 1, its
  // exponent having no digits. Text without a leading number gives 0 rather than an error.
  const Case cases[] = {
      {"123", 123},  {"  42abc", 42},   {"\t-7", -7}, {"+3.5", 3.5}, {".25", 0.25},
      {"1e3", 1000}, {"2.5E-1x", 0.25}, {"1e", 1},    {"1e+", 1},    {"1,234", 1},
      {"abc", 0},    {"", 0},           {"-", 0},     {".", 0},      {"- 5", 0},
      {"&hFF", 255}, {"&h1f", 31},      {"&o17", 15}, {"&b101", 5},  {"&hzz", 0},
      {"007", 7},    {"1024 KB", 1024}, {"0x10", 0},  {"inf", 0},    {"12.", 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(pf::Val(c.text), c.value);
  }
  EXPECT_EQ(pf::Val("1e999"), HUGE_VAL);
}

TEST(Numbers, FormatPatternsOfTheWindows) {
  struct Case {
    double value;
    std::string pattern, text;
  };
  // A # place shows only digits that count, so 0 comes out empty, while a 0 place pads 7 to "07".
  // Halves round away from zero.
  const Case cases[] = {
      {1234567, "###,###,###,###", "1,234,567"},
      {999.6, "###,###,###,###", "1,000"},
      {12, "###,###,###,###", "12"},
      {0, "###,###,###,###", ""},
      {0.4, "###,###,###,###", ""},
      {1234567890123.0, "############", "1234567890123"},
      {5e11, "############", "500000000000"},
      {12.34, "0.0", "12.3"},
      {0.05, "0.0", "0.1"},
      {-0.04, "0.0", "0.0"},
      {7, "00", "07"},
      {123, "00", "123"},
      {1234.5, "#,##0.00", "1,234.50"},
      {0.5, "#,##0.00", "0.50"},
      {-1234.567, "#,##0.00", "-1,234.57"},
      {1.5, "#.##", "1.5"},
      {0.5, "#.##", ".5"},
      {0.256, "0%", "26%"},
      {3, "0 KB", "3 KB"},
      {-3, "0;(0)", "(3)"},
      {0, "0;(0);zero", "zero"},
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " " + std::to_string(c.value));
    EXPECT_EQ(pf::Format(c.value, c.pattern), c.text);
  }
}

TEST(Numbers, StrAndCStr) {
  EXPECT_EQ(pf::Str(int64_t{-42}), "-42");
  EXPECT_EQ(pf::Str(5), "5");
  EXPECT_EQ(pf::Str(uint32_t{4000000000u}), "4000000000");
  EXPECT_EQ(pf::Str(2.5), "2.5");
  EXPECT_EQ(pf::Str(5000.0 / 1000), "5");
  EXPECT_EQ(pf::Str(1.0 / 3), "0.3333333");
  EXPECT_EQ(pf::Str(1234567.0), "1234567");
  // Str keeps seven significant digits, so this eight-digit value is rounded and takes an
  // exponent; CStr writes it in full.
  EXPECT_EQ(pf::Str(12345678.0), "1.234568e+7");
  EXPECT_EQ(pf::Str(0.00001), "1e-5");
  EXPECT_EQ(pf::Str(0.0), "0");
  EXPECT_EQ(pf::CStr(12345678.0), "12345678");
  EXPECT_EQ(pf::CStr(0.1), "0.1");
}

TEST(Numbers, Hex) {
  EXPECT_EQ(pf::Hex(255), "FF");
  EXPECT_EQ(pf::Hex(0), "0");
  EXPECT_EQ(pf::Hex(10), "A");
  // -1 appears as its 32-bit two's complement pattern.
  EXPECT_EQ(pf::Hex(-1), "FFFFFFFF");
  EXPECT_EQ(pf::Hex(0x123456789A), "123456789A");
}

}  // namespace
