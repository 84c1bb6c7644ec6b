// The saved window list as bytes: item lines, escapes, line ends and the numbers.
#include <gtest/gtest.h>

#include <string>

#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SavedWindowList.h"

namespace {

using namespace std::string_literals;

// The `s` suffix keeps both bytes. As a plain C string, the leading NUL would end the text at
// length 0.
const std::string kEnd = "\0\1"s;

// Builds the ends of n fields in a row. Since each field is closed by its own mark, n marks alone
// stand for n empty fields.
std::string Marks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kEnd;
  return s;
}

TEST(SavedWindowList, ItemLinesHoldTwentyFiveFieldsWithEscapes) {
  ItemRecords store;
  store.Value(ItemStore::Key("7", 0), "http://a/x.zip"s);
  store.Value(ItemStore::Key("7", 3), "7"s);
  store.Value(ItemStore::Key("7", 9), "id\x02pw\x02"s + "1");
  // The "1" stands apart because a hex escape takes every hex digit that follows: "\x021" would be
  // one character, not \x02 and then 1.
  store.Value(ItemStore::Key("7", 24), "two\r\nlines and \0\1 inside"s);
  const std::string line = SavedWindowList::ItemLine(store, "7");
  // The marks add up to 25: fields 0 to 3 take four, Marks(5) covers 4 to 8, field 9 takes one,
  // Marks(14) covers 10 to 23 and field 24 takes the last. Inside a field CR becomes 00 03, LF
  // becomes 00 04 and a NUL becomes 00 05, so a 00 01 in the user's text can't be read as a field
  // end.
  EXPECT_EQ(line, "http://a/x.zip"s + kEnd + kEnd + kEnd + "7" + kEnd + Marks(5) + "id\x02pw\x02" +
                      "1" + kEnd + Marks(14) + "two\0\3\0\4lines and \0\5\1 inside"s + kEnd);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line.find('\n'), std::string::npos);

  const auto f = SavedWindowList::Fields(line);
  EXPECT_EQ(f[0], "http://a/x.zip");
  EXPECT_EQ(f[3], "7");
  EXPECT_EQ(f[9],
            "id\x02pw\x02"
            "1");
  EXPECT_EQ(f[24], "two\r\nlines and \0\1 inside"s);

  // An item without fields is 25 marks; a line without any mark is one field #0.
  EXPECT_EQ(SavedWindowList::ItemLine(store, "8"), Marks(25));
  EXPECT_EQ(SavedWindowList::Fields("just text")[0], "just text");
  EXPECT_EQ(SavedWindowList::Fields("just text")[3], "");
  // Pieces after the 25th are ignored; an old file's other 00 pairs stay as they are.
  EXPECT_EQ(SavedWindowList::Fields(Marks(24) + "c" + kEnd + "extra" + kEnd)[24], "c");
  // The final NUL has no second byte to form a pair, and it too must come through unchanged.
  EXPECT_EQ(SavedWindowList::Unescape("a\0\2b\0"s), "a\0\2b\0"s);
}

TEST(SavedWindowList, FileTextAndItsReading) {
  SavedWindowList list;
  list.top = -20;
  list.left = 40;
  list.width = 455;
  list.height = 131;
  list.splitBox = 1;
  list.curlBox = 0;
  list.current = "http://a/1"s + kEnd;
  list.queue = {"q1"s + kEnd, "q2"s + kEnd};
  const std::string text = list.Text();
  EXPECT_EQ(text, "-20\n40\n455\n131\n1\n0\n" + std::string(20, '\n') + "http://a/1"s + kEnd +
                      "\nq1" + kEnd + "\nq2" + kEnd + "\n");

  for (const std::string& end : {"\n"s, "\r"s, "\r\n"s}) {
    std::string t = text;
    std::string converted;
    for (char c : t) converted += c == '\n' ? end : std::string(1, c);
    const SavedWindowList back = SavedWindowList::Parse(converted);
    EXPECT_EQ(back.top, -20) << end.size();
    EXPECT_EQ(back.height, 131);
    EXPECT_EQ(back.splitBox, 1);
    EXPECT_EQ(back.current, list.current);
    // The line end that closes the text must not add an empty item to the queue.
    EXPECT_EQ(back.queue, list.queue);
  }
  // All three in one file, and an LF followed by a CR: two line ends, an empty line between.
  const std::string ends[] = {"\n", "\r", "\r\n"};
  std::string mixed;
  size_t k = 0;
  // The order of `ends` matters: a CR is followed by CR LF and never by a lone LF, which would
  // merge with it into one line end and lose a line.
  for (char c : text) mixed += c == '\n' ? ends[k++ % 3] : std::string(1, c);
  const SavedWindowList back = SavedWindowList::Parse(mixed + "x\n\ry");
  EXPECT_EQ(back.top, -20);
  EXPECT_EQ(back.splitBox, 1);
  EXPECT_EQ(back.current, list.current);
  EXPECT_EQ(back.queue, (std::vector<std::string>{list.queue[0], list.queue[1], "x", "", "y"}));
}

// A number is an optional minus and the digits up to the first other character, so "12px" gives
// 12. A leading space or a lone minus gives 0, and a value too large for 32 bits stops at
// 2147483647.
TEST(SavedWindowList, NumbersAndShortFiles) {
  struct Case {
    const char* line;
    int32_t number;
  } cases[] = {{"130", 130}, {"-7", -7}, {"12px", 12},
               {"", 0},      {"x1", 0},  {"-", 0},
               {" 5", 0},    {"2", 2},   {"99999999999", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(SavedWindowList::Number(c.line), c.number) << c.line;

  const SavedWindowList empty = SavedWindowList::Parse("");
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.splitBox, 0);
  EXPECT_TRUE(empty.current.empty());
  EXPECT_TRUE(empty.queue.empty());
  // Lines the file doesn't have leave their fields at 0: here top and left are read, and width is
  // not.
  const SavedWindowList shortFile = SavedWindowList::Parse("10\r20\r");
  EXPECT_EQ(shortFile.left, 20);
  EXPECT_EQ(shortFile.width, 0);
}

}  // namespace
