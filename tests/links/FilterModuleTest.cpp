/*
 * Loads filter sets from a preference file in a temporary profile and asks of sample URLs whether
 * a set keeps them. A record's fields give the extension list and how it is used, the include and
 * exclude words, whether each of those is a regular expression, and how the results are combined.
 * MG_FilterSet has to run before a set is asked for by index, since the sets are held in a global
 * list that the fixture clears. Message boxes are recorded, because a bad index or pattern is
 * reported once and not for each URL.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "links/FilterModule.h"
#include "platform/core/MsgBox.h"
#include "prefs/PreferenceFolder.h"

namespace {

using Strings = std::vector<std::string>;

// A set record: name, then fields 2 to 10, each ended by Chr(2).
std::string Record(const Strings& fields) {
  // The last field is ended by \x02 as well. Passing fewer fields gives a short record.
  std::string line;
  for (const std::string& f : fields) line += f + "\x02";
  return line;
}

// A throw-away preference folder ("Quorvin" in XDG config home) and recorded message boxes.
class Filter : public ::testing::Test {
 protected:
  // The environment is changed before any load, so that the preference folder resolves inside
  // root_.
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path() / "links_filter.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    std::filesystem::create_directories(root_ + "/config/Quorvin");
    std::filesystem::create_directories(root_ + "/app");
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(root_ + "/app"));
  }
  void TearDown() override {
    FilterModule::p_FilterSet.clear();
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    std::filesystem::remove_all(root_);
  }

  std::string prefPath() const { return root_ + "/config/Quorvin/FilterPref"; }
  // The stream is a temporary that closes at the end of the statement, so the bytes are in the
  // file before a load reads it.
  void WritePref(const std::string& bytes) {
    std::ofstream(prefPath(), std::ios::binary | std::ios::trunc) << bytes;
  }
  void Load(const Strings& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r";
    WritePref(text);
    FilterModule::MG_FilterSet();
  }
  // Filtering answers with the URL itself or with ""; a changed URL would be an error, so it is
  // checked here for every caller.
  bool Kept(const std::string& url, int32_t index = 0) {
    const std::string got = FilterModule::MG_Filtering(url, index);
    EXPECT_TRUE(got.empty() || got == url);
    return !got.empty();
  }

  std::string root_;
  Strings boxes_;
  pf::ScopedMsgBoxSink sink_{[this](const std::string& t) { boxes_.push_back(t); }};
};

// The fields stand in record order. The two regular expression switches between exc and comb are
// missing because the table test passes "0" for both.
struct TruthCase {
  std::string mode, exts, incOn, inc, excOn, exc, comb;
  // Kept or not for: a.zip, test.zip, test.html, abc.html
  std::string want;
};

// In drop mode with "zip" and the exclude word "test", AND drops just test.zip, which meets both
// conditions (1011), while OR drops whatever meets one and leaves abc.html (0001). An include word
// outweighs an exclude word: with "abc" in both lists abc.html is kept.
TEST_F(Filter, DecisionTable) {
  // E: ends in .zip; I: holds "abc"; X: holds "test".
  const std::vector<TruthCase> cases = {
      // keep listed, AND
      {"0", "zip", "0", "", "0", "", "0", "1100"},
      {"0", "zip", "1", "abc", "0", "", "0", "0000"},
      {"0", "zip", "0", "", "1", "test", "0", "1000"},
      // keep listed, OR
      {"0", "zip", "1", "abc", "1", "test", "1", "1001"},
      {"0", "zip", "0", "", "1", "test", "1", "1001"},
      {"0", "zip", "0", "", "0", "", "1", "1100"},
      // drop listed, AND and OR
      {"1", "zip", "0", "", "0", "", "0", "0011"},
      {"1", "zip", "0", "", "1", "test", "0", "1011"},
      {"1", "zip", "0", "", "1", "test", "1", "0001"},
      {"1", "zip", "1", "test", "1", "test", "0", "0111"},
      {"1", "zip", "1", "test", "0", "", "1", "0111"},
      // no extension filter
      {"2", "zip", "1", "abc", "1", "abc", "0", "0001"},
      {"2", "zip", "0", "", "1", "test", "1", "1001"},
      {"2", "zip", "0", "", "0", "", "0", "1111"},
      // keep listed without entries drops all but what the words keep with OR
      {"0", "", "0", "", "0", "", "0", "0000"},
      {"0", ",,", "1", "abc", "0", "", "1", "0001"},
  };
  const Strings urls = {"http://h/a.zip", "http://h/test.zip", "http://h/test.html",
                        "http://h/abc.html"};
  for (const TruthCase& c : cases) {
    // Each case replaces the loaded sets with its own single one, so index 0 is the set under
    // test.
    Load({Record({"set", c.mode, c.exts, c.incOn, c.inc, c.excOn, c.exc, "0", "0", c.comb})});
    std::string got;
    for (const std::string& url : urls) got += Kept(url) ? '1' : '0';
    EXPECT_EQ(got, c.want) << c.mode << "/" << c.exts << " inc " << c.incOn << c.inc << " exc "
                           << c.excOn << c.exc << " comb " << c.comb;
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Filter, ExtensionEntries) {
  // The sets are asked by their position here, 0 to 4. The last two differ just in their mode.
  Load({Record({"s", "0", "jpg,gif", "0", "", "0", "", "0", "0", "0"}),
        Record({"s", "0", ".jpg", "0", "", "0", "", "0", "0", "0"}),
        Record({"s", "0", " png", "0", "", "0", "", "0", "0", "0"}),
        Record({"s", "0", "/", "0", "", "0", "", "0", "0", "0"}),
        Record({"s", "1", "/", "0", "", "0", "", "0", "0", "0"})});
  EXPECT_TRUE(Kept("http://h/b.JPG", 0));
  // An extension has to end the whole URL, so a query after it prevents the hit.
  EXPECT_FALSE(Kept("http://h/b.jpg?x=1", 0));
  EXPECT_FALSE(Kept("http://h/b.png", 0));
  EXPECT_FALSE(Kept("http://h/b.jpg", 1));
  // A dot is put before the entry, so ".jpg" looks for "..jpg".
  EXPECT_TRUE(Kept("http://h/b..jpg", 1));
  // Blanks are not trimmed: " png" looks for ". png".
  EXPECT_TRUE(Kept("http://h/b. png", 2));
  EXPECT_FALSE(Kept("http://h/b.png", 2));
  // "/" is the exception that gets no dot; it stands for URLs ending in a slash, kept by set 3 and
  // dropped by set 4.
  EXPECT_TRUE(Kept("http://h/d/", 3));
  EXPECT_FALSE(Kept("http://h/d/", 4));
  EXPECT_TRUE(Kept("http://h/d", 4));
}

TEST_F(Filter, WordListsAndRegularExpressions) {
  // ";" asks for all its words and "," separates alternatives, so "a;b,c" means a and b, or c.
  // That is why ".../b/a" and ".../c" are kept and ".../a" is not.
  Load({Record({"s", "2", "", "1", "a;b,c", "0", "", "0", "0", "0"}),
        Record({"s", "2", "", "1", "\xC2\xA5.jpg$", "0", "", "1", "0", "0"}),
        Record({"s", "2", "", "1", "abc,", "0", "", "0", "0", "0"}),
        Record({"s", "2", "", "0", "", "1", "(x", "0", "1", "0"}),
        Record({"s", "2", "", "1", "ABC", "0", "", "0", "0", "0"})});
  EXPECT_TRUE(Kept("http://h/b/a", 0));
  EXPECT_TRUE(Kept("http://h/c", 0));
  EXPECT_FALSE(Kept("http://h/a", 0));
  // The yen sign U+00A5 is read as a backslash, making the pattern "\.jpg$". Were the dot
  // unescaped, "xjpg" in the next check would match.
  EXPECT_TRUE(Kept("http://h/x.JPG", 1));
  EXPECT_FALSE(Kept("http://h/xjpg", 1));
  // An empty word (the trailing ",") occurs nowhere.
  EXPECT_FALSE(Kept("http://h/x", 2));
  // A plain word ignores case as well: the set holds "ABC".
  EXPECT_TRUE(Kept("http://h/abc", 4));
  // A rejected exclude pattern is no hit, and its message comes once for the whole batch.
  EXPECT_TRUE(Kept("http://h/1", 3));
  EXPECT_TRUE(Kept("http://h/(x", 3));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("parenthesis"), std::string::npos) << boxes_[0];
  EXPECT_TRUE(FilterModule::MP_PickUpURL("a;b", "xAyB"));
  EXPECT_FALSE(FilterModule::MP_PickUpURL("a;b", "xa"));
  // An empty list gives no hit, so it does not match everything.
  EXPECT_FALSE(FilterModule::MP_PickUpURL("", "xa"));
  EXPECT_TRUE(FilterModule::MP_RegEX("http://h/A1", "a\\d"));
}

TEST_F(Filter, IndexesAndABadIndexReportedOncePerLoad) {
  FilterModule::MG_FilterSet();  // no file: no sets, no message
  EXPECT_TRUE(FilterModule::p_FilterSet.empty());
  EXPECT_EQ(FilterModule::MG_Filtering("", 0), "");
  EXPECT_EQ(FilterModule::MG_Filtering("", -1), "");
  // Index -1 means no filter: the URL comes back without a message, unlike an index past the
  // loaded sets.
  EXPECT_EQ(FilterModule::MG_Filtering("http://h/", -1), "http://h/");
  EXPECT_TRUE(boxes_.empty());
  // The URL is kept each time, but the three calls share one message.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FilterModule::MG_Filtering("http://h/", 0), "http://h/");
  EXPECT_EQ(boxes_, Strings{"Error<MG_Filterring>"});
  // Loading again also rearms the message, hence the second box.
  FilterModule::MG_FilterSet();
  EXPECT_EQ(FilterModule::MG_Filtering("http://h/", 0), "http://h/");
  EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(Filter, LoadingSkipsEmptyLinesAndReadsShortRecords) {
  // CR, CR LF and LF line ends are mixed on purpose. The empty lines between them must not become
  // sets, or the indexes below would shift.
  WritePref(Record({"one", "2"}) + "\r\n\n" + "only a name\r" + Record({"three", "2"}) + "\n");
  FilterModule::MG_FilterSet();
  ASSERT_EQ(FilterModule::p_FilterSet.size(), 3u);
  EXPECT_TRUE(Kept("http://h/x", 0));
  // A line holding only a name: mode 0 without entries, AND, no words: every URL dropped.
  EXPECT_FALSE(Kept("http://h/x", 1));
  EXPECT_TRUE(Kept("http://h/x", 2));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Filter, AFifoInPlaceOfTheFileLoadsNothing) {
  // One set is loaded first, so the empty list at the end shows that the failed load also removed
  // the old one.
  Load({Record({"s", "2"})});
  ASSERT_EQ(FilterModule::p_FilterSet.size(), 1u);
  std::filesystem::remove(prefPath());
  // Opening a FIFO for reading normally blocks until there is a writer, and there is none here, so
  // a loader that simply opened it would hang.
  ASSERT_EQ(mkfifo(prefPath().c_str(), 0600), 0);
  FilterModule::MG_FilterSet();
  EXPECT_TRUE(FilterModule::p_FilterSet.empty());
}

}  // namespace
