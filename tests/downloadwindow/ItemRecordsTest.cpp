// The item store: fields read and written by key as a dictionary would, and removals whose
// work follows what is removed, not what the store holds.

#include "downloadwindow/ItemRecords.h"

#include <gtest/gtest.h>

#include <string>

#include "downloadwindow/ItemStore.h"
#include "platform/core/Exceptions.h"

namespace {

using namespace std::string_literals;

TEST(ItemRecordsTest, FieldsByKeyAsADictionary) {
  ItemRecords store;
  store.Value("12#0", "http://h/a.zip");
  store.Value("12#24", "two\r\nlines \0 inside"s);
  store.Value("12#7", "");
  store.Value("12#3", "12");
  EXPECT_EQ(store.Value("12#0"), "http://h/a.zip");
  EXPECT_EQ(store.Value("12#24"), "two\r\nlines \0 inside"s);
  EXPECT_TRUE(store.HasKey("12#7"));  // an empty value is present
  EXPECT_EQ(store.Lookup("12#7", "x"), "");
  EXPECT_EQ(store.Lookup("12#8", "fallback"), "fallback");
  EXPECT_EQ(store.Count(), 4u);

  store.Value("12#0", "http://h/a-much-longer-name-than-before.zip");  // in place
  EXPECT_EQ(store.Value("12#0"), "http://h/a-much-longer-name-than-before.zip");
  EXPECT_EQ(store.Value("12#3"), "12");
  EXPECT_EQ(store.Value("12#24"), "two\r\nlines \0 inside"s);
  store.Remove("12#3");
  EXPECT_FALSE(store.HasKey("12#3"));
  EXPECT_EQ(store.Value("12#24"), "two\r\nlines \0 inside"s);
  EXPECT_THROW(store.Remove("12#3"), pf::KeyNotFoundException);
  EXPECT_THROW(store.Value("12#3"), pf::KeyNotFoundException);
  EXPECT_EQ(store.Count(), 3u);

  // A long value's length takes more than one byte.
  const std::string big(100000, 'c');
  store.Value("12#10", big);
  EXPECT_EQ(store.Value("12#10"), big);
  EXPECT_EQ(store.Value("12#24"), "two\r\nlines \0 inside"s);
}

TEST(ItemRecordsTest, KeysFoldCaseAndOthersStayApart) {
  ItemRecords store;
  store.Value("Ab#1", "v");
  EXPECT_EQ(store.Value("aB#1"), "v");
  // Not field keys of the window's form: kept as given.
  for (const char* key : {"plain", "7#25", "7#01", "7#-1", "7#", "#x"}) {
    store.Value(key, key);
    EXPECT_EQ(store.Value(key), key) << key;
  }
  EXPECT_FALSE(store.HasKey("7#1"));
  EXPECT_EQ(store.Count(), 7u);
  ItemStore::RemoveRecord(store, "ab");
  EXPECT_FALSE(store.HasKey("Ab#1"));
  EXPECT_TRUE(store.HasKey("7#25"));
  store.Clear();
  EXPECT_EQ(store.Count(), 0u);
}

// A queue of `items` items as the intake stores them; then every item goes, one by one, as
// Delete All, a selection's deletion and an item's end take them, or field by field.
uint64_t StepsToEmpty(int items, bool fieldByField) {
  ItemRecords store;
  for (int i = 1; i <= items; ++i) {
    const std::string key = std::to_string(i);
    store.Value(ItemStore::Key(key, 0), "http://127.0.0.1/file/" + key + ".bin");
    store.Value(ItemStore::Key(key, 3), key);
    store.Value(ItemStore::Key(key, 4), "0");
    store.Value(ItemStore::Key(key, 20), key + ".bin");
  }
  const uint64_t before = store.RemovalSteps();
  for (int i = items; i >= 1; --i) {
    const std::string key = std::to_string(i);
    if (fieldByField) {
      for (int n : {20, 0, 4, 3}) store.Remove(ItemStore::Key(key, n));
    } else {
      ItemStore::RemoveRecord(store, key);
    }
  }
  EXPECT_EQ(store.Count(), 0u);
  return store.RemovalSteps() - before;
}

TEST(ItemRecordsTest, RemovalIsLinearInWhatIsRemoved) {
  for (bool fieldByField : {false, true}) {
    const uint64_t small = StepsToEmpty(10000, fieldByField);
    const uint64_t large = StepsToEmpty(100000, fieldByField);
    EXPECT_GT(small, 0u);
    // Ten times the items, ten times the work (a square would be a hundred).
    EXPECT_LE(large, 10 * small) << fieldByField;
    EXPECT_GE(large, 10 * small - 10) << fieldByField;
  }
}

}  // namespace
