/*
 * Checks that authorization entries survive being written to disk and read back. Tests fill the
 * global Pref, call MP_AuthorizationListWrite, compare the raw bytes, then load them through
 * ReadFresh. Its prefa is a new local one, so a match cannot come from the list still in memory.
 */
#include "prefs/AuthorizationList.h"

#include <filesystem>

#include "prefs/TempProfile.h"

using namespace prefs;
using prefs_test::ReadBytes;
using prefs_test::WriteBytes;
namespace fs = std::filesystem;
using List = std::vector<std::string>;

class AuthorizationListTest : public prefs_test::TempProfile {
 protected:
  std::string file() const { return prefFolder() + "/AuthorizationList"; }
  List ReadFresh() {
    prefa pref;
    MP_AuthorizationListRead(pref);
    return pref.AuthorizationList;
  }
};

TEST_F(AuthorizationListTest, MissingFileGivesAnEmptyListAndCreatesOnlyTheFolder) {
  EXPECT_EQ(ReadFresh(), List{});
  EXPECT_TRUE(fs::is_directory(prefFolder()));
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(AuthorizationListTest, SaveThenStartGivesTheSameEntries) {
  myglobal::Pref.AuthorizationList = {
      "http://a.example/\tuser\tpa ss",
      "https://b.example/x/\t\tonlypass",  // empty ID
      "http://a.example/\tother\tsecond",  // same prefix again: both kept
      "http://サイト.example/\t名前\tパス",
  };
  ASSERT_TRUE(MP_AuthorizationListWrite());
  EXPECT_EQ(Mode(file()), 0600u);
  EXPECT_EQ(ReadBytes(file()),
            "http://a.example/\tuser\tpa ss\rhttps://b.example/x/\t\tonlypass\r"
            "http://a.example/\tother\tsecond\rhttp://サイト.example/\t名前\tパス\r");
  EXPECT_EQ(ReadFresh(), myglobal::Pref.AuthorizationList);
}

TEST_F(AuthorizationListTest, ReaderSkipsEmptyLinesInAnyLineEnd) {
  fs::create_directories(prefFolder());
  // CR LF counts as one line end, so "\r\n\r\n" holds a single empty line. That line is dropped,
  // while the one with two spaces stays because it is not empty.
  WriteBytes(file(), "a\t1\tp\r\n\r\nb\t2\tq\n\nc\r\r  \rnotabs\n");
  EXPECT_EQ(ReadFresh(), (List{"a\t1\tp", "b\t2\tq", "c", "  ", "notabs"}));

  WriteBytes(file(), "");
  EXPECT_EQ(ReadFresh(), List{});
}

TEST_F(AuthorizationListTest, EmptyListWritesAnEmptyFile) {
  fs::create_directories(prefFolder());
  // Old bytes are needed here: ReadBytes also gives "" for a missing file, so without them a
  // writer that did nothing would pass.
  WriteBytes(file(), "old\tentry\tpw\r");
  ASSERT_TRUE(MP_AuthorizationListWrite());
  EXPECT_EQ(ReadBytes(file()), "");
  EXPECT_EQ(ReadFresh(), List{});
}

TEST_F(AuthorizationListTest, LineEndsInsideAnEntryDoNotSplitIt) {
  // Dropping the LF turns "pass\nword" into "password"; kept, it would begin another entry.
  myglobal::Pref.AuthorizationList = {"http://a/\tid\tpass\nword", "http://b/\r\tid2\tpw2"};
  ASSERT_TRUE(MP_AuthorizationListWrite());
  EXPECT_EQ(ReadFresh(), (List{"http://a/\tid\tpassword", "http://b/\tid2\tpw2"}));
}
