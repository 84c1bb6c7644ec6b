/*
 * Expands URLs with ranges such as "[1-3]" or "[a-zz]" into lists and checks order, zero padding,
 * refusals and size bounds. MG_MakeRenbanList appends to the caller's list and returns "" when it
 * has dealt with the pattern, even by refusing it; a URL that is no pattern is returned and the
 * list stays as it was. The outcome depends on global preferences and the Shift key, so the
 * fixture fixes both. Refusals are read from the error log and the recorded boxes. MG_RenbanSize
 * and the letter conversions are also tested directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/myglobal.h"
#include "links/MakeRenbanList.h"
#include "links/RomanRenban.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Desktop.h"
#include "prefs/Pref.h"

namespace {

using Strings = std::vector<std::string>;

// Expansion on, no Shift, error log on; message boxes recorded.
class Renban : public ::testing::Test {
 protected:
  // The whole preference record is reset first, so values left by another test cannot change
  // padding or expansion.
  void SetUp() override {
    myglobal::Pref = prefa{};
    myglobal::Pref.Renbantenkai = 1;
    myglobal::Pref.ErrorLogCheck = 1;
    myglobal::g_ErrorLog.clear();
  }
  void TearDown() override {
    myglobal::Pref = prefa{};
    myglobal::g_ErrorLog.clear();
  }

  // The entries for url in padding mode 1 (pad) or 2 (no padding); the result must be "".
  Strings Expand(const std::string& url, bool pad) {
    // The "" alone does not show success, as refused patterns return it too; callers compare the
    // list.
    Strings list;
    EXPECT_EQ(myglobal::MG_MakeRenbanList(url, list, pad ? 1 : 2), "") << url;
    return list;
  }

  static Strings Seq(const std::string& prefix, int from, int to, const std::string& suffix) {
    Strings out;
    for (int i = from; i <= to; ++i) out.push_back(prefix + std::to_string(i) + suffix);
    return out;
  }

  // Holds Shift up whatever the real keyboard does, since Shift would reverse the expansion
  // setting.
  pf::KeyboardOverride keys_{false, false, false};
  std::vector<std::string> boxes_;
  pf::ScopedMsgBoxSink sink_{[this](const std::string& t) { boxes_.push_back(t); }};
};

struct ExpandCase {
  std::string url;
  bool pad;
  Strings want;
};

// With padding, numbers are filled to the wider of the two bounds, so [8-120] starts at "008".
// Without it, zeros typed in the start still count, less one: "01" adds none, and "001" puts one
// "0" before every number, giving "01" to "09" and then "010".
TEST_F(Renban, NumericRangesAndTheirZeros) {
  Strings padded10, padded8to120, zero1to10, zeroPadded, kept;
  for (int i = 1; i <= 10; ++i) padded10.push_back(i < 10 ? "0" + std::to_string(i) : "10");
  for (int i = 8; i <= 120; ++i)
    padded8to120.push_back(std::string(3 - std::to_string(i).size(), '0') + std::to_string(i));
  for (int i = 1; i <= 9; ++i) zero1to10.push_back("0" + std::to_string(i));
  zero1to10.push_back("010");
  for (int i = 1; i <= 100; ++i)
    zeroPadded.push_back(std::string(4 - std::to_string(i).size(), '0') + std::to_string(i));
  // A missing bound reads as 0, so "[-3]" starts at 0 and "[-]" gives a single 0; a third part as
  // in "[1-3-5]" is ignored. In "a]b[1-2" the text before "[" is "a]b" and the text after "]" is
  // "b[1-2", and the number goes between them, which repeats the middle.
  const std::vector<ExpandCase> cases = {
      {"x[1-3]y", false, {"x1y", "x2y", "x3y"}},
      {"[1-10]", true, padded10},
      {"[8-120]", true, padded8to120},
      {"[01-10]", false, Seq("", 1, 10, "")},
      {"[01-10]", true, padded10},
      {"[001-10]", false, zero1to10},
      {"[001-10]", true, {"001", "002", "003", "004", "005", "006", "007", "008", "009", "010"}},
      {"[0001-0100]", true, zeroPadded},
      {"[5-5]", false, {"5"}},
      {"a[ 1 -\t3 ]b", false, {"a1b", "a2b", "a3b"}},
      {"[1-3-5]", false, {"1", "2", "3"}},
      {"[-3]", false, {"0", "1", "2", "3"}},
      {"p[-]s", false, {"p0s"}},
      {"[1-2]x[3-4]", false, {"1x3", "1x4", "2x3", "2x4"}},
      {"[1-2]x[3-4", false, {"1x[3-4", "2x[3-4"}},
      // One "[" and one "]": the first range alone, no pass after it.
      {"a]b[1-2", false, {"a]b1b[1-2", "a]b2b[1-2"}},
      {"[1-2]/[a-b]/[8-9]",
       true,
       {"1/a/8", "1/a/9", "1/b/8", "1/b/9", "2/a/8", "2/a/9", "2/b/8", "2/b/9"}},
      {"[1-2][1-2]", false, {"11", "12", "21", "22"}},
      {"[a-c]", false, {"a", "b", "c"}},
      {"[A-C]", true, {"a", "b", "c"}},
  };
  for (const ExpandCase& c : cases) EXPECT_EQ(Expand(c.url, c.pad), c.want) << c.url << c.pad;
  // 26 * 26 = 676 values. Padded to the two letters of the end, the first is "aa" instead of "a".
  EXPECT_EQ(Expand("[a-zz]", false).size(), 676u);
  EXPECT_EQ(Expand("[a-zz]", true).front(), "aa");
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(myglobal::g_ErrorLog, "");
}

TEST_F(Renban, UrlsThatAreNotSequencesComeBackAndLeaveTheList) {
  for (const std::string url : {"http://h/a.html", "http://h/[1-3", "http://h/1-3]", "a[abc]b",
                                "a[x]b[1-3]", "a[]b", "a[[1-2]]b"}) {
    // The old entry shows that such a URL neither clears the list nor adds to it.
    Strings list{"old"};
    EXPECT_EQ(myglobal::MG_MakeRenbanList(url, list, 0), url);
    EXPECT_EQ(list, Strings{"old"}) << url;
  }
}

TEST_F(Renban, EntriesAlreadyInTheListStayInFront) {
  Strings list{"first", "second"};
  EXPECT_EQ(myglobal::MG_MakeRenbanList("u[1-2]", list, 2), "");
  EXPECT_EQ(list, (Strings{"first", "second", "u1", "u2"}));
}

// Expansion happens when exactly one of setting and Shift is on. Padding mode 0 follows
// RenbanAddZero, where 0 pads and 1 does not; mode 1 pads whatever that setting says, and modes 2
// and 7 do not.
TEST_F(Renban, ShiftInvertsTheSettingAndPaddingModeZeroFollowsIt) {
  struct Case {
    int32_t setting;
    bool shift;
    bool expanded;
  };
  for (const Case& c :
       {Case{1, false, true}, Case{1, true, false}, Case{0, false, false}, Case{0, true, true}}) {
    myglobal::Pref.Renbantenkai = c.setting;
    // Overrides the fixture's key state for this round. The padding cases below need Shift up
    // again.
    pf::KeyboardOverride keys(c.shift, false, false);
    Strings list;
    const std::string got = myglobal::MG_MakeRenbanList("a[1-2]", list, 1);
    EXPECT_EQ(got.empty(), c.expanded) << c.setting << c.shift;
    EXPECT_EQ(list.size(), c.expanded ? 2u : 0u);
  }
  // The loop above ended with the setting at 0, which would stop the expansion.
  myglobal::Pref.Renbantenkai = 1;
  struct Pad {
    int32_t mode, addZero;
    std::string first;
  };
  for (const Pad& p : {Pad{0, 0, "01"}, Pad{0, 1, "1"}, Pad{1, 1, "01"}, Pad{1, 0, "01"},
                       Pad{2, 0, "1"}, Pad{7, 0, "1"}}) {
    myglobal::Pref.RenbanAddZero = p.addZero;
    Strings list;
    myglobal::MG_MakeRenbanList("[1-10]", list, p.mode);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0], p.first) << p.mode << p.addZero;
  }
}

TEST_F(Renban, DescendingRangesAreRefusedWithALogLine) {
  // A nested pair ends the first range early: "1-" reads as 1 to 0.
  for (const std::string url :
       {"[10-1]", "[1-x]", "[1-2]x[y]", "[e-a]", "[2-3]x[9-1]", "a[1-[2-3]]b"}) {
    myglobal::g_ErrorLog.clear();
    Strings list{"old"};
    EXPECT_EQ(myglobal::MG_MakeRenbanList(url, list, 2), "") << url;
    EXPECT_EQ(list, Strings{"old"}) << url;
    // The log names the URL as it was given, not a partly expanded entry.
    EXPECT_NE(myglobal::g_ErrorLog.find("end below start: " + url), std::string::npos)
        << myglobal::g_ErrorLog;
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Renban, AMillionUrlsPassAndTheBoundsRefuseWholePatternsAloud) {
  // The bounds are on the entries and their memory: a million URLs, alone or combined, short
  // or as long as a real image URL, are expanded.
  const Strings million = Expand("[1-1000000]", false);
  ASSERT_EQ(million.size(), 1000000u);
  EXPECT_EQ(million.back(), "1000000");
  // Ranges multiply: 1000 * 1000 gives the same million as the single range above.
  EXPECT_EQ(Expand("[1-1000]x[1-1000]", false).size(), 1000000u);
  const std::string longUrl = "http://h/" + std::string(100, 'x');
  // The prefix has 109 characters, so a million entries come to roughly 116 million characters,
  // well under 1 GiB.
  const Strings images = Expand(longUrl + "[1-1000000]", false);
  ASSERT_EQ(images.size(), 1000000u);
  EXPECT_EQ(images.back(), longUrl + "1000000");
  EXPECT_TRUE(boxes_.empty());
  // Past four million entries, or past 1 GiB of them, nothing is appended, and the user hears
  // of it besides the log.
  std::string hostile = "http://h/" + std::string(2000, 'x') + "[1-100]";
  for (int i = 0; i < 2000; ++i) hostile += "[1-1]";
  // "[1-4000001]" is one entry over the bound, and 2001 * 2000 = 4002000 exceeds it just by
  // combination. The long prefix with a million numbers stays under the count but needs about 2 *
  // 10^9 characters, beyond the 1073741824 of 1 GiB.
  const std::string tooLarge[] = {"[1-2147483647]",
                                  "[2147483647-9999999999999999999999]",
                                  "[a-zzzzzzzzzzzzzzzzz]",
                                  "[1-4000001]",
                                  "[1-2001]x[1-2000]",
                                  "http://h/" + std::string(2000, 'x') + "[1-1000000]",
                                  hostile};
  for (const std::string& url : tooLarge) {
    SCOPED_TRACE(url.substr(0, 60));
    myglobal::g_ErrorLog.clear();
    // Emptied for each pattern, as every refusal has to raise a box of its own.
    boxes_.clear();
    Strings list;
    EXPECT_EQ(myglobal::MG_MakeRenbanList(url, list, 2), "");
    EXPECT_TRUE(list.empty());
    EXPECT_NE(myglobal::g_ErrorLog.find("more than 4000000 URLs or 1 GiB of them: " + url),
              std::string::npos);
    ASSERT_EQ(boxes_.size(), 1u);
    // The box repeats at most the first 200 characters of the URL, while the log line holds all of
    // it. The length check below would catch a box that showed the whole of a long one.
    const std::string said = std::string(myglobal::kRenbanTooLargeText) + url.substr(0, 200);
    EXPECT_EQ(boxes_[0].substr(0, said.size()), said);
    EXPECT_LT(boxes_[0].size(), said.size() + 10);
  }
  // An end at the largest 32-bit value neither loops nor runs for ever.
  EXPECT_EQ(Expand("[2147483646-2147483647]", false), (Strings{"2147483646", "2147483647"}));
  // The largest signed 64-bit value: after this one entry the counter must not be raised again, or
  // it would overflow.
  EXPECT_EQ(Expand("[9223372036854775807-9223372036854775807]", false),
            (Strings{"9223372036854775807"}));
}

// The size the queues' bound reads is what the expansion makes, found without making it.
TEST_F(Renban, TheSizeOfAPatternIsThatOfItsExpansion) {
  // The patterns mix widths, zeros and letters so that the count and the byte estimate both have
  // something to get wrong.
  for (const std::string url : {"http://h/[1-1000].jpg", "http://h/[8-120]/[a-c]", "[1-20]x[1-30]",
                                "http://h/[001-5]", "x[aa-zz]y", "[3-3]"}) {
    SCOPED_TRACE(url);
    const auto size = myglobal::MG_RenbanSize(url);
    ASSERT_TRUE(size);
    const Strings list = Expand(url, false);
    EXPECT_EQ(size->urls, static_cast<int64_t>(list.size()));
    int64_t bytes = 0;
    for (const std::string& entry : list) bytes += static_cast<int64_t>(entry.size());
    // Each entry counted as wide as the widest: never below what is made.
    EXPECT_GE(size->bytes, bytes);
    // For "[1-20]x[1-30]" there are 600 entries. At the widest, 5 characters, they count as 3000,
    // while the real sum is 2550, so the estimate lies between the sum and its double.
    EXPECT_LE(size->bytes, bytes * 2);
  }
  // Refused patterns make nothing; a URL that is not one is no pattern, nor is any with Shift.
  for (const std::string url : {"[5-1]", "[1-4000001]", "[1-2001]x[1-2000]"}) {
    const auto size = myglobal::MG_RenbanSize(url);
    ASSERT_TRUE(size) << url;
    EXPECT_EQ(size->urls, 0) << url;
  }
  EXPECT_FALSE(myglobal::MG_RenbanSize("http://h/x.jpg"));
  EXPECT_FALSE(myglobal::MG_RenbanSize("http://h/[x].jpg"));
  // In force until the end of the test, so the last call sees the expansion setting reversed.
  pf::KeyboardOverride shift{true, false, false};
  EXPECT_FALSE(myglobal::MG_RenbanSize("http://h/[1-9].jpg"));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Renban, LaterPassesExpandEveryEntryOfTheList) {
  // An entry the caller already had that holds a pair is expanded by the passes too.
  Strings list{"keep", "old[7-8]"};
  // The first pass appends "1x[3-3]" and "2x[3-3]"; the second goes over the whole list, so it
  // opens "old[7-8]" in its place as well.
  EXPECT_EQ(myglobal::MG_MakeRenbanList("[1-2]x[3-3]", list, 2), "");
  EXPECT_EQ(list, (Strings{"keep", "old7", "old8", "1x3", "2x3"}));
}

struct LetterCase {
  std::string start, end;
  bool pad;
  Strings want;
};

// Letters are digits in base 26 with "a" as 0, so "y" to "bb" is 24 to 27: y, z, ba, bb. Padding
// fills with "a" in front. A missing end counts as 0, which leaves "b" without a range, and the
// digit in "b1" reads as 0, making it "ba".
TEST(RomanRenban, LetterRanges) {
  Strings aToZz, aaaToAbc;
  for (char c = 'a'; c <= 'z'; ++c) aToZz.push_back(std::string(1, c));
  // Two-letter values start at "ba", since a leading "a" adds nothing: "aa" equals "a". That gives
  // 26 + 25 * 26 = 676 entries.
  for (char c = 'b'; c <= 'z'; ++c)
    for (char d = 'a'; d <= 'z'; ++d) aToZz.push_back(std::string{c, d});
  // "abc" is 28, so the padded range has 29 entries: 26 from "aaa" to "aaz" and the three added
  // below.
  for (char c = 'a'; c <= 'z'; ++c) aaaToAbc.push_back(std::string("aa") + c);
  for (const char* s : {"aba", "abb", "abc"}) aaaToAbc.push_back(s);
  const std::vector<LetterCase> cases = {
      {"a", "e", false, {"a", "b", "c", "d", "e"}},
      {"y", "bb", false, {"y", "z", "ba", "bb"}},
      {"y", "bb", true, {"ay", "az", "ba", "bb"}},
      {"a", "zz", false, aToZz},
      {"a", "abc", true, aaaToAbc},
      {"A", "C", false, {"a", "b", "c"}},
      {"e", "a", false, {}},
      {"a", "", true, {"a"}},
      {"aa", "", false, {"a"}},
      {"b", "", false, {}},
      {"b1", "bb", false, {"ba", "bb"}},
      {"b", "aaaaaaaaaaaaaac", true, {"aaaaaaaaaaaab", "aaaaaaaaaaaac"}},
  };
  for (const LetterCase& c : cases) {
    // The entry "x" shows that results are appended. It is taken out before the comparison, which
    // also works when the range added nothing.
    Strings list{"x"};
    RomanRenban::MG_RomaRenban(list, c.start, c.end, "", "", c.pad);
    list.erase(list.begin());
    EXPECT_EQ(list, c.want) << c.start << "-" << c.end << c.pad;
  }
  EXPECT_EQ(aToZz.size(), 676u);
}

TEST(RomanRenban, ConversionsAndLargeValues) {
  EXPECT_EQ(RomanRenban::MP_KanaToSuji("aab"), 1);
  EXPECT_EQ(RomanRenban::MP_KanaToSuji(""), 0);
  // 25 * 26 + 25 = 675; capitals count like small letters.
  EXPECT_EQ(RomanRenban::MP_KanaToSuji("Zz"), 675);
  struct Case {
    // A double, because 2147483648 does not fit a signed 32-bit integer.
    double value;
    std::string letters;
  };
  for (const Case& c : {Case{0, "a"}, Case{25, "z"}, Case{26, "ba"}, Case{675, "zz"},
                        Case{676, "baa"}, Case{2147483648.0, "gytisyy"}})
    EXPECT_EQ(RomanRenban::MP_SujiToKana(c.value), c.letters) << c.value;
  EXPECT_EQ(RomanRenban::MP_KanaToSuji("gytisyy"), 2147483648.0);
  // Digits of base 26 are written 0 to 9 and then a to p here: "K" is 10 and becomes "a", and "p"
  // is 25 and becomes "z". Anything but a single valid character gives "".
  EXPECT_EQ(RomanRenban::MP_ABCTo26n("K"), "a");
  EXPECT_EQ(RomanRenban::MP_ABCTo26n("ab"), "");
  EXPECT_EQ(RomanRenban::MP_26nToABC("P"), "z");
  EXPECT_EQ(RomanRenban::MP_26nToABC("q"), "");
  EXPECT_EQ(RomanRenban::MP_26nHenkan(""), 0);
  EXPECT_EQ(RomanRenban::MP_26nHenkan("p"), 25);
  // 25 is the largest digit, so 26 has no character.
  EXPECT_EQ(RomanRenban::MP_26nHenkan2(26), "");
  // Seven-letter values are written and counted past the 32-bit range.
  Strings list;
  // The last step carries: after "yz" comes "za".
  RomanRenban::MG_RomaRenban(list, "gytisyy", "gytisza", "", "", false);
  EXPECT_EQ(list, (Strings{"gytisyy", "gytisyz", "gytisza"}));
}

}  // namespace
