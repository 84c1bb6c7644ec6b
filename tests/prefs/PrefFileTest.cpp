/*
 * Checks the text form of the settings, where a value is known only by the number of its line.
 * ReadPrefValues fills a prefa from split lines and ComposePrefFile turns it back into text, so
 * most tests compare one against the other. The remaining tests cover what both rest on: the
 * version check, the splitting into lines and the reading of numbers. One line too many or too few
 * would shift all values after it.
 */
#include "prefs/PrefFile.h"

#include <gtest/gtest.h>

#include <limits>

#include "prefs/LineText.h"
#include "prefs/PrefTestFiles.h"

using namespace prefs;
using prefs_test::LegacyPrefFile;
using prefs_test::Lines;

namespace {

prefa ReadAll(const std::string& bytes) {
  prefa pref;
  ReadPrefValues(Lines(bytes), pref);
  return pref;
}

}  // namespace

TEST(PrefFile, LegacyFileReadsIntoTheRightPropertiesAndWritesBackByteForByte) {
  const std::string legacy = LegacyPrefFile();
  prefa pref = ReadAll(legacy);

  EXPECT_EQ(pref.DownloadWindowTop, 3);
  EXPECT_EQ(pref.URLsave, "");
  EXPECT_EQ(pref.ProxyPort, 9);
  EXPECT_EQ(pref.Kidou_DownloadWindow, -14);
  EXPECT_EQ(pref.DLFolder, "/home/user/Quorvin Downloads");
  EXPECT_EQ(pref.Referer, "Server");
  // This is far above the Int32 maximum of 2147483647, so the size has to be read as a double.
  EXPECT_EQ(pref.DownloadSize, 123456789012.0);
  EXPECT_EQ(pref.UserAgent, "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)");
  EXPECT_EQ(pref.AuthorizationPass, "p@ss\tword");
  EXPECT_EQ(pref.DownloadBufferSize, 32.5);
  EXPECT_EQ(pref.Filter_TextCheck[0], 95);
  EXPECT_EQ(pref.Filter_TextCheck[1], 96);
  EXPECT_EQ(pref.Filter_Text[0], "  両端に空白  ");
  EXPECT_EQ(pref.Filter_Text[1], "フィルタ");
  EXPECT_EQ(pref.CustomHeaderSelect, -1);
  EXPECT_EQ(pref.FilterLink[1], 107);
  EXPECT_EQ(pref.FilterPickUp[0], 108);
  EXPECT_EQ(pref.ScriptWindowHeight, 137);
  EXPECT_EQ(pref.DownloadByBrowser, 138);

  // What is read writes back to the same bytes, and reading that again changes nothing.
  const std::string written = ComposePrefFile(pref);
  EXPECT_EQ(written, legacy);
  EXPECT_EQ(ComposePrefFile(ReadAll(written)), written);
}

TEST(PrefFile, RoundTripKeepsEdgeValues) {
  prefa pref;
  pref.CustomHeaderSelect = -1;
  pref.DownloadWindowTop = std::numeric_limits<int32_t>::min();
  pref.DownloadByBrowser = std::numeric_limits<int32_t>::max();
  pref.UserAgent = " 前後に空白 ";
  pref.AppLaunchPath = "";
  pref.DownloadRirekiFolder = "/tmp/履歴";
  // 4294967296 is 2 to the power 32, one more than 32 unsigned bits can hold, so a detour through
  // a 32-bit integer would lose it.
  pref.DownloadSize = 4294967296.0;
  pref.DownloadBufferSize = 0.25;
  pref.Filter_Text[1] = "last";

  const std::string first = ComposePrefFile(pref);
  prefa back = ReadAll(first);
  EXPECT_EQ(back.CustomHeaderSelect, -1);
  EXPECT_EQ(back.DownloadWindowTop, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(back.DownloadByBrowser, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(back.UserAgent, " 前後に空白 ");
  EXPECT_EQ(back.DownloadRirekiFolder, "/tmp/履歴");
  EXPECT_EQ(back.DownloadSize, 4294967296.0);
  EXPECT_EQ(back.DownloadBufferSize, 0.25);
  EXPECT_EQ(back.Filter_Text[1], "last");
  // Comparing the whole text also covers the properties not tested one by one above.
  EXPECT_EQ(ComposePrefFile(back), first);
}

TEST(PrefFile, WriterLayout) {
  prefa pref;  // creation values
  const std::string text = ComposePrefFile(pref);
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 138u);
  EXPECT_EQ(text.substr(0, 16), "ver4000\rver3000\r");
  EXPECT_EQ(text.back(), '\r');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(lines[43], "");    // DownloadSize 0 under "############"
  EXPECT_EQ(lines[76], "0");   // DownloadBufferSize 0
  EXPECT_EQ(lines[99], "-1");  // CustomHeaderSelect

  struct Case {
    double size, buffer;
    const char *sizeLine, *bufferLine;
  };
  // DownloadSize is rounded to a whole number, and a result of 0 becomes an empty line: 1234.6
  // gives "1235", 0.4 gives "". DownloadBufferSize keeps its fraction, and 1e6 must come out in
  // plain digits, without an exponent.
  for (Case c : {Case{1234.4, 32.0, "1234", "32"}, Case{1234.6, 0.5, "1235", "0.5"},
                 Case{-3.0, 1e6, "-3", "1000000"}, Case{0.4, 8.125, "", "8.125"}}) {
    pref.DownloadSize = c.size;
    pref.DownloadBufferSize = c.buffer;
    lines = Lines(ComposePrefFile(pref));
    EXPECT_EQ(lines[43], c.sizeLine) << c.size;
    EXPECT_EQ(lines[76], c.bufferLine) << c.buffer;
  }
}

TEST(PrefFile, LineEndsInsideStringsAreDroppedSoLaterLinesStayPut) {
  prefa pref;
  pref.DLFolder = "/home/u/odd\nname\r";
  pref.UserAgent = "a\r\nb";
  pref.AuthorizationCheck = 1;  // line 71, right after UserAgent
  pref.Filter_Text[0] = "\n";
  const std::string text = ComposePrefFile(pref);
  ASSERT_EQ(Lines(text).size(), 138u);
  prefa back = ReadAll(text);
  EXPECT_EQ(back.DLFolder, "/home/u/oddname");
  EXPECT_EQ(back.UserAgent, "ab");
  // This shows that nothing moved: had the CR LF inside UserAgent been kept, this line would hold
  // "b", which reads as 0.
  EXPECT_EQ(back.AuthorizationCheck, 1);
  EXPECT_EQ(back.Filter_Text[0], "");
}

TEST(PrefFile, ShortAndLongFiles) {
  std::vector<std::string> lines = Lines(LegacyPrefFile());
  prefa pref;
  // These are set beforehand so that a reader which merely stopped at the end of the file would be
  // caught leaving them in place.
  pref.UserAgent = "kept?";
  pref.DownloadBufferSize = 32.0;
  pref.TimeOut = 30;
  std::vector<std::string> shortFile(lines.begin(), lines.begin() + 50);
  ReadPrefValues(shortFile, pref);
  EXPECT_EQ(pref.ReTryTimerTicks, -35);  // line 35 is taken
  EXPECT_EQ(pref.DefaultBrowser, 48);    // line 48 is taken
  EXPECT_EQ(pref.ScrapWindowTop, 50);    // the last line of the file
  EXPECT_EQ(pref.UserAgent, "");         // past the end: empty, not the old value
  EXPECT_EQ(pref.DownloadBufferSize, 0.0);
  EXPECT_EQ(pref.DownloadByBrowser, 0);

  std::vector<std::string> longFile = lines;
  // Lines after the 138th are ignored on reading, so they are gone when the settings are composed
  // again.
  longFile.insert(longFile.end(), {"999", "extra"});
  prefa fromLong;
  ReadPrefValues(longFile, fromLong);
  EXPECT_EQ(ComposePrefFile(fromLong), LegacyPrefFile());
}

TEST(PrefFile, VersionRules) {
  struct Case {
    const char *line1, *line2;
    PrefVersion expected;
  };
  const Case cases[] = {
      {"ver4000", "ver3000", PrefVersion::Accepted},
      {"ver3000", "ver4000", PrefVersion::Accepted},  // both limits pass
      {"ver2999", "ver3000", PrefVersion::TooOld},
      {"ver4000", "ver4001", PrefVersion::TooNew},
      {"ver2999", "ver4001", PrefVersion::TooNew},  // line 2 is tested first
      {"", "", PrefVersion::TooOld},                // an empty file
      {"xyz3500", "", PrefVersion::Accepted},       // only the last four bytes count
      {"3500", "12", PrefVersion::Accepted},
      {"ver400", "ver3000", PrefVersion::TooOld},  // "r400" reads as 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPrefVersion(c.line1, c.line2), c.expected) << c.line1 << " / " << c.line2;
}

TEST(LineText, SplitLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("a"), V{"a"});
  EXPECT_EQ(SplitLines("a\r"), V{"a"});
  EXPECT_EQ(SplitLines("a\rb\nc\r\nd"), (V{"a", "b", "c", "d"}));
  // CR, CR LF and LF make three line ends, hence three empty lines. Nothing follows the last end,
  // so there is no fourth.
  EXPECT_EQ(SplitLines("\r\r\n\n"), (V{"", "", ""}));
  EXPECT_EQ(SplitLines("a\n\rb"), (V{"a", "", "b"}));  // LF CR is two line ends
  // The three leading bytes are the UTF-8 byte order mark. Left in, they would become part of the
  // first line.
  EXPECT_EQ(SplitLines("\xEF\xBB\xBFver4000\r"), V{"ver4000"});
}

TEST(LineText, NumbersAtTheStartOfALine) {
  struct Case {
    const char* text;
    double number;
    int32_t int32;
  };
  // The longest number at the start counts and the rest is ignored; with no number there the
  // result is 0. LeadingInt32 cuts the fraction towards zero, so -3.9 gives -3, and holds values
  // outside the range at the nearest limit, infinity included. "1e3x" gives 1000 in both, so the
  // exponent counts for integers too.
  const Case cases[] = {
      {"", 0, 0},
      {"abc", 0, 0},
      {"12abc", 12, 12},
      {"-5", -5, -5},
      {" 7", 7, 7},
      {"+3", 3, 3},
      {"3.9", 3.9, 3},
      {"-3.9", -3.9, -3},
      {".5", 0.5, 0},
      {"1e3x", 1000, 1000},
      {"-", 0, 0},
      {"1.2.3", 1.2, 1},
      {"99999999999", 99999999999.0, std::numeric_limits<int32_t>::max()},
      {"-99999999999", -99999999999.0, std::numeric_limits<int32_t>::min()},
      {"1e-400", 0, 0},
      {"-1e-400", 0, 0},
      {"1e400", std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.number) << c.text;
    EXPECT_EQ(LeadingInt32(c.text), c.int32) << c.text;
  }
}
