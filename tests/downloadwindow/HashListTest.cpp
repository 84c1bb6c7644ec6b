// Hash lists: recognition by line 1, separators, line ends, the footer and entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "downloadwindow/HashList.h"

namespace {

using HashList::Kind;

const std::string kMd5 = "0123456789abcdef0123456789ABCDEF";

TEST(HashList, RecognisedByTheirFirstLine) {
  struct Case {
    std::string text;
    Kind kind;
    std::string separator;
  } cases[] = {
      {"NAME  CRC\rname  hash\ra.zip  1234ABCD\r", Kind::NameFirst, "  "},
      {"name crc\nx y\nb.zip 1\n", Kind::NameFirst, " "},
      {"Name\nnospace\na b\n", Kind::NameFirst, ""},
      {kMd5 + "  a.zip\n", Kind::DigestFirst, "  "},
      {kMd5 + "\n", Kind::DigestFirst, ""},  // no space anywhere: nothing imported
      {"http://example.com/123456789012345\n", Kind::None, ""},
      {"http://h/a.zip\nhttp://h/b.zip\n", Kind::None, ""},
      // 32 bytes without a space are not a digest unless every one is a hex digit.
      {"http://example.com/1234567890123\nhttp://h/b\n", Kind::None, ""},
      {"0123456789abcdef0123456789abcdeg  a.zip\n", Kind::None, ""},
  };
  for (const Case& c : cases) {
    const HashList::Recognised r = HashList::Recognise(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.separator, c.separator) << c.text;
  }
  EXPECT_EQ(HashList::Recognise("NAME  CRC\r\nx  y\r\na.zip  1\r\n").listText, "a.zip  1\r\n");
}

TEST(HashList, EntriesWithEveryLineEndAndTheFooter) {
  for (const std::string end : {"\n", "\r", "\r\n"}) {
    const std::string text = kMd5 + "  A.ZIP" + end + "ffffffff  b c.zip" + end + "----------" +
                             end + "11111111  later.zip" + end;
    const auto entries = HashList::Entries(text, "  ", true);
    ASSERT_EQ(entries.size(), 3u) << end.size();
    EXPECT_EQ(entries[0].name, "A.ZIP");
    EXPECT_EQ(entries[0].hash, kMd5);
    EXPECT_EQ(entries[1].name, "b c.zip");  // two spaces: a name may hold one
    EXPECT_EQ(entries[2].name, "");         // the empty line before the footer
  }
  const auto nameFirst = HashList::Entries("a.zip 1234ABCD extra\n", " ", false);
  EXPECT_EQ(nameFirst[0].name, "a.zip");
  EXPECT_EQ(nameFirst[0].hash, "1234ABCD");
  EXPECT_EQ(HashList::LastField("http://h/dir/File.zip"), "File.zip");
  EXPECT_EQ(HashList::LastField("nofolder"), "nofolder");
  EXPECT_EQ(HashList::LastField("http://h/dir/"), "");
}

}  // namespace
