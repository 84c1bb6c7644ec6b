// The item store: fields read and written by key as a dictionary would, and removals whose
// work follows what is removed, not what the store holds.

#include "downloadwindow/ItemRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

// The process's tally, which the bound on all queues reads, follows every road an item and its
// URL come and go by, in every store, copies and moves included.
TEST(ItemRecordsTest, TheProcessTallyFollowsEveryStore) {
  const int64_t items = ItemRecords::HeldItems();
  const int64_t bytes = ItemRecords::HeldUrlBytes();
  auto held = [&] {
    return std::pair{ItemRecords::HeldItems() - items, ItemRecords::HeldUrlBytes() - bytes};
  };
  using Held = std::pair<int64_t, int64_t>;
  {
    ItemRecords a;
    a.Value("1#3", "1");  // an item without a URL yet
    EXPECT_EQ(held(), (Held{1, 0}));
    a.Value("1#0", "http://h/ab");
    a.Value("2#0", "http://h/c");
    EXPECT_EQ(held(), (Held{2, 21}));
    a.Value("1#0", "http://h/abcd");  // replaced in place
    a.SetField("2", 7, "http://referer/");
    EXPECT_EQ(held(), (Held{2, 23}));
    a.Remove("1#0");  // the item stays with its other field
    EXPECT_EQ(held(), (Held{2, 10}));
    a.Remove("1#3");
    EXPECT_EQ(held(), (Held{1, 10}));
    a.Value("3#0", "http://h/xyz");
    a.RemoveItem("2");
    EXPECT_EQ(held(), (Held{1, 12}));
    a.Value("4#0", "http://h/4");
    {
      ItemRecords b(a);
      EXPECT_EQ(held(), (Held{4, 44}));
      ItemRecords c(std::move(b));
      EXPECT_EQ(held(), (Held{4, 44}));
      b = c;
      EXPECT_EQ(held(), (Held{6, 66}));
      c = std::move(b);
      EXPECT_EQ(held(), (Held{4, 44}));
      c.Clear();
      EXPECT_EQ(held(), (Held{2, 22}));
      c = a;
    }
    EXPECT_EQ(held(), (Held{2, 22}));
  }
  EXPECT_EQ(held(), (Held{0, 0}));
}

}  // namespace
