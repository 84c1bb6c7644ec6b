#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/CustomHeader.h"
#include "http/RandomProxy.h"

namespace {

using myglobal::kDefaultHeaderSet;

std::string Field(const std::string& record, int n) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) start = record.find('\x01', start) + 1;
  return record.substr(start, record.find('\x01', start) - start);
}

TEST(CustomHeader, DefaultSetIsTheBuiltInRecord) {
  EXPECT_EQ(kDefaultHeaderSet.size(), 205u);
  std::string set(kDefaultHeaderSet);
  EXPECT_EQ(Field(set, 1), "デフォルト");
  EXPECT_EQ(Field(set, 3), "User-Agent: [ User Setting ]");
  EXPECT_EQ(Field(set, 9), "Accept-Language: ja,en-us");
  EXPECT_EQ(Field(set, 15), "Pragma: no-cache");
  EXPECT_EQ(Field(set, 16), "0");
  EXPECT_EQ(set.back(), '\x01');  // field 17 is empty
}

TEST(CustomHeader, ParseReadsEveryLineEnd) {
  const std::string a =
      "A\x01"
      "1\x01X-A: 1";
  const std::string b =
      "B\x01"
      "0\x01X-B: 2";
  const std::string c =
      "C\x01"
      "1\x01X-C: 3";
  for (const char* end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(testing::Message() << "line end " << int(end[0]) << int(end[1]));
    std::string file = a + end + end + b + end + c;  // an empty line, no end after the last
    EXPECT_EQ(myglobal::MG_CustomHeaderParse(file), (std::vector<std::string>{a, b, c}));
  }
  std::string mixed = a + "\r\n" + b + "\r" + c + "\n";
  EXPECT_EQ(myglobal::MG_CustomHeaderParse(mixed), (std::vector<std::string>{a, b, c}));
}

TEST(CustomHeader, Chr2BecomesCrLf) {
  auto sets = myglobal::MG_CustomHeaderParse(
      "S\x01"
      "1\x01"
      "a\x02"
      "X-1: a\x02X-2: b\r");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0],
            "S\x01"
            "1\x01"
            "a\r\nX-1: a\r\nX-2: b");
}

TEST(CustomHeader, EmptyFileGivesTheDefaultSet) {
  for (const char* file : {"", "\r\n\r\n", "\n"})
    EXPECT_EQ(myglobal::MG_CustomHeaderParse(file),
              (std::vector<std::string>{std::string(kDefaultHeaderSet)}));
}

TEST(CustomHeader, ApplyCopiesTheSelectedSet) {
  std::string extra = "X-1: a\r\nX-2: b";
  std::string custom =
      "Mine\x01"
      "1\x01UA\x01"
      "0\x01Ref\x01"
      "1\x01"
      "Accept: text/*\x01"
      "1\x01"
      "Accept-Language: en\x01"
      "0\x01\x01"
      "0\x01\x01"
      "0\x01\x01"
      "1\x01" +
      extra;
  std::vector<std::string> sets = {std::string(kDefaultHeaderSet), custom,
                                   "short\x01"
                                   "1"};

  myglobal::HeaderSlots slots;
  myglobal::MG_CustomHeaderApply(sets, 1, slots);
  EXPECT_EQ(slots.use, (std::array<int, 8>{1, 0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(slots.header[2], "Accept: text/*");
  EXPECT_EQ(slots.header[3], "Accept-Language: en");
  EXPECT_EQ(slots.header[7], extra);

  myglobal::MG_CustomHeaderApply(sets, 2, slots);  // missing fields: empty and off
  EXPECT_EQ(slots.use, (std::array<int, 8>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(slots.header[0], "");
  EXPECT_EQ(slots.header[7], "");

  // A flag written as a huge number is held in range, not converted out of it.
  myglobal::MG_CustomHeaderApply({"Set \x01"
                                  "333333333333333\x01x"},
                                 0, slots);
  EXPECT_EQ(slots.use[0], INT32_MAX);

  myglobal::MG_CustomHeaderApply(sets, 0, slots);
  for (int select : {-1, 3}) {  // outside the list: the slots stay
    myglobal::HeaderSlots before = slots;
    myglobal::MG_CustomHeaderApply(sets, select, slots);
    EXPECT_EQ(slots.header, before.header);
    EXPECT_EQ(slots.use, before.use);
  }
  EXPECT_EQ(slots.header[3], "Accept-Language: ja,en-us");
  EXPECT_EQ(slots.use, (std::array<int, 8>{1, 1, 1, 1, 0, 0, 0, 0}));
}

TEST(MG_RandomProxy, PicksANonEmptyLine) {
  const std::string random(myglobal::kRandomProxy);
  const std::string list = "\r\na.proxy:8080\r\n\nb.proxy:3128\rc.proxy:80";
  std::vector<std::string> picked;
  for (size_t i = 0; i < 3; ++i)
    picked.push_back(myglobal::MG_RandomProxy(random, list, [i](size_t n) {
      EXPECT_EQ(n, 3u);
      return i;
    }));
  EXPECT_EQ(picked, (std::vector<std::string>{"a.proxy:8080", "b.proxy:3128", "c.proxy:80"}));

  auto never = [](size_t) -> size_t {
    ADD_FAILURE() << "no pick expected";
    return 0;
  };
  EXPECT_EQ(myglobal::MG_RandomProxy(random, "\r\n\r\n", never), "");
  EXPECT_EQ(myglobal::MG_RandomProxy("host:8080", list, never), "host:8080");
  EXPECT_EQ(myglobal::MG_RandomProxy("", list, never), "");
  EXPECT_EQ(myglobal::MG_RandomProxy(random + " ", list, never), random + " ");
}

}  // namespace
