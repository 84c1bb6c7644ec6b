// The merge of one setting over the edited items, as the sheet's opener folds them.

#include <gtest/gtest.h>

#include "downloadwindow/ItemMerge.h"

namespace {

using Store = ItemRecords;

// Folds field n of the given item keys, top to bottom, with `selected` rows selected.
std::string Merge(const Store& store, int n, std::initializer_list<const char*> keys, int selected,
                  const prefa& pref) {
  std::string merged;
  for (const char* key : keys) merged = ItemMerge::Fold(merged, n, key, store, selected, pref);
  return merged;
}

}  // namespace

TEST(ItemMergeTest, FoldTable) {
  prefa pref;
  pref.RefererCheck = 0;
  pref.Referer = "Server";
  pref.UserAgentCheck = 1;
  pref.UserAgent = "Pref/1";
  pref.TimeOut = 30;
  pref.ProxyCheck = 0;
  Store s;
  s.Value("1#7", "http://page/");
  s.Value("1#8", "Other/2");
  s.Value("2#8", "Other/2");
  s.Value("1#13", "30");
  s.Value("2#15", "");
  s.Value("1#0", "http://h/A");
  s.Value("2#0", "HTTP://H/a");
  s.Value("3#0", "http://other/");
  s.Value("3#7", "SERVER");

  EXPECT_EQ(ItemMerge::Fold("---", 8, "1", s, 1, pref), "---");
  EXPECT_EQ(Merge(s, 7, {"1"}, 1, pref), "http://page/");  // one row: its own value
  EXPECT_EQ(Merge(s, 8, {"1", "2"}, 2, pref), "---");      // shared, but not the default
  EXPECT_EQ(Merge(s, 13, {"2", "4"}, 2, pref), "30");      // neither holds it: the default
  EXPECT_EQ(Merge(s, 13, {"1", "2"}, 2, pref), "30");      // one holds exactly the default
  EXPECT_EQ(Merge(s, 15, {"1", "4"}, 2, pref), "");        // no default, none holds it
  EXPECT_EQ(Merge(s, 15, {"2", "4"}, 2, pref), "---");     // an empty cookie is a value
  EXPECT_EQ(Merge(s, 10, {"1"}, 1, pref), "");             // proxy switched off
  EXPECT_EQ(Merge(s, 10, {"1", "2"}, 2, pref), "");
  EXPECT_EQ(Merge(s, 0, {"1", "2"}, 2, pref), "http://h/A");  // case aside, the first's form
  EXPECT_EQ(Merge(s, 0, {"1", "4", "3"}, 3, pref), "---");    // a missing URL is passed over
  EXPECT_EQ(Merge(s, 7, {"3", "4"}, 2, pref), "SERVER");      // equals the default, case aside
  EXPECT_EQ(Merge(s, 7, {"1"}, 2, pref), "---");              // current item, rows selected
  EXPECT_EQ(Merge(s, 0, {"1"}, 2, pref), "http://h/A");

  pref.RefererCheck = 1;  // no referer default
  EXPECT_EQ(Merge(s, 7, {"4"}, 1, pref), "");
  EXPECT_EQ(Merge(s, 7, {"1", "4"}, 1, pref), "---");

  pref.AuthorizationCheck = 1;
  pref.AuthorizationID = "u";
  pref.AuthorizationPass = "p";
  pref.AuthorizationOption = 1;
  EXPECT_EQ(Merge(s, 9, {"4"}, 1, pref),
            "u\x02p\x02"
            "1");
  pref.DownloadBufferSize = 32.5;
  EXPECT_EQ(Merge(s, 21, {"4", "5"}, 2, pref), ItemMerge::Default(21, pref).value());
}
