// The field map of "設定" over a store: what each control's text does to one item, in the
// two modes, and that "---" is never stored as a value.

#include <gtest/gtest.h>

#include "items/SheetValues.h"

namespace {

using Store = ItemRecords;

// Controls as a sheet opened over one item leaves them when nothing is edited.
SheetValues Untouched() {
  // Fields not set here keep the defaults of SheetValues, and the last test shows what those do:
  // the comment is stored as "", while referer, agent, login, proxy, cookies and hash add no key.
  // The row number is what reaches the store, not the text beside it: text "0" with row 7 stores
  // "7".
  SheetValues v;
  v.url = "http://h/a.zip";
  v.redirectCheck = "0";
  v.directoryDownload = "0";
  v.directoryRow = 0;
  v.sameFileName = "0";
  v.sameFileRow = 0;
  v.downloadFolder = "/dl";
  return v;
}

// HasKey is asked first so that a missing key and a stored "" give different results. The table
// depends on it: an emptied referer ends as "<absent>", an emptied comment as "".
std::string Get(const Store& s, int n) {
  const std::string key = "1#" + std::to_string(n);
  return s.HasKey(key) ? s.Value(key) : "<absent>";
}

// edit is a plain function pointer, so the lambdas in the table cannot capture anything; each one
// changes just the sheet it is handed.
struct Case {
  const char* name;
  void (*edit)(SheetValues&);
  // Passed to ApplyTo as its mode. The same text can end differently: "*b.html" over an http
  // referer is appended to it with true, while "*b" with false is stored literally, star included.
  bool currentItem;
  int field;
  const char* stored;  // nullptr: absent before
  const char* after;   // "<absent>" for absent
};

// Values joined with \x02 are split into separate literals where a hex digit follows, because a
// hex escape takes every hex digit after it: "\x02b" would be one character, not two.
const Case kCases[] = {
    {"mixed URL keeps", [](SheetValues& v) { v.url = "---"; }, false, 0, "http://old",
     "http://old"},
    {"star appends to URL", [](SheetValues& v) { v.url = "*?q=1"; }, false, 0, "http://h/x",
     "http://h/x?q=1"},
    {"star on vanished URL writes nothing", [](SheetValues& v) { v.url = "*?q"; }, true, 0, nullptr,
     "<absent>"},
    {"empty referer removes", [](SheetValues& v) { v.referer = ""; }, true, 7, "Server",
     "<absent>"},
    {"mixed referer keeps", [](SheetValues& v) { v.referer = "---"; }, false, 7, nullptr,
     "<absent>"},
    {"star extends an http referer", [](SheetValues& v) { v.referer = "*b.html"; }, true, 7,
     "HTTPS://r/", "HTTPS://r/b.html"},
    {"star leaves a rule referer", [](SheetValues& v) { v.referer = "*b.html"; }, true, 7, "Server",
     "Server"},
    {"star on no referer stores nothing", [](SheetValues& v) { v.referer = "*b"; }, true, 7,
     nullptr, "<absent>"},
    {"star stored as typed for rows", [](SheetValues& v) { v.referer = "*b"; }, false, 7,
     "http://r/", "*b"},
    {"agent typed", [](SheetValues& v) { v.userAgent = "UA"; }, false, 8, nullptr, "UA"},
    {"auth with pass and mode",
     [](SheetValues& v) {
       // Id, password and mode share one field, with \x02 after the first two and nothing after
       // the mode.
       v.id = "u";
       v.pass = "p";
       v.mode = 1;
     },
     false, 9, nullptr,
     "u\x02p\x02"
     "1"},
    {"auth without mode keeps",
     [](SheetValues& v) {
       // Without a mode the three parts are not written at all, so the old login stays whole
       // instead of being mixed with the new id.
       v.id = "u";
       v.pass = "p";
       v.mode = -1;
     },
     false, 9,
     "a\x02"
     "b\x02"
     "0",
     "a\x02"
     "b\x02"
     "0"},
    {"auth empty pass keeps",
     [](SheetValues& v) {
       // An empty password counts as incomplete too, unlike an empty proxy, which removes its
       // field.
       v.id = "u";
       v.pass = "";
       v.mode = 0;
     },
     true, 9,
     "a\x02"
     "b\x02"
     "0",
     "a\x02"
     "b\x02"
     "0"},
    {"auth mixed id keeps",
     [](SheetValues& v) {
       // One marker among the parts is enough: a usable password and mode are not stored without
       // their id.
       v.id = "---";
       v.pass = "p";
       v.mode = 0;
     },
     false, 9, nullptr, "<absent>"},
    {"proxy emptied removes", [](SheetValues& v) { v.proxy = ""; }, false, 10, "h:1", "<absent>"},
    {"folder mixed keeps", [](SheetValues& v) { v.downloadFolder = "---"; }, false, 11, "/a", "/a"},
    {"folder empty keeps", [](SheetValues& v) { v.downloadFolder = ""; }, false, 11, "/a", "/a"},
    {"size text stored as typed", [](SheetValues& v) { v.downloadSize = "1,000"; }, false, 12,
     nullptr, "1,000"},
    {"cookies joined",
     [](SheetValues& v) {
       // Each cookie is ended by \x02, the last one as well, so two cookies give two terminators.
       v.cookies = {"a", "b"};
     },
     true, 15, nullptr,
     "a\x02"
     "b\x02"},
    {"a mixed cookie row keeps (current)",
     [](SheetValues& v) {
       // One marker row holds back the whole list; storing "a" alone would overwrite "x".
       v.cookies = {"a", "---"};
     },
     true, 15, "x\x02", "x\x02"},
    {"a mixed cookie row keeps (rows)",
     [](SheetValues& v) {
       v.cookies = {"a", "---"};
     },
     false, 15, "x\x02", "x\x02"},
    {"mixed first cookie row keeps",
     [](SheetValues& v) {
       // The place of the marker does not matter; here it comes before a real cookie.
       v.cookies = {"---", "c=1"};
     },
     false, 15, "x\x02", "x\x02"},
    {"no cookies empties the current item's", [](SheetValues& v) { v.cookies = {}; }, true, 15,
     "x\x02", ""},
    {"no cookies adds nothing", [](SheetValues& v) { v.cookies = {}; }, true, 15, nullptr,
     "<absent>"},
    {"no cookies keeps rows'", [](SheetValues& v) { v.cookies = {}; }, false, 15, "x\x02", "x\x02"},
    {"redirect mixed keeps",
     [](SheetValues& v) {
       // The marker in the text outranks the tick, which alone would have stored "1".
       v.redirectCheck = "---";
       v.redirectTicked = true;
     },
     false, 16, nullptr, "<absent>"},
    {"redirect stored", [](SheetValues& v) { v.redirectTicked = true; }, false, 16, "0", "1"},
    {"empty hash on no hash (current)", [](SheetValues& v) { v.crcHash = ""; }, true, 17, nullptr,
     "<absent>"},
    {"empty hash empties (current)", [](SheetValues& v) { v.crcHash = ""; }, true, 17, "abc", ""},
    {"empty hash stored (rows)", [](SheetValues& v) { v.crcHash = ""; }, false, 17, nullptr, ""},
    {"layout index stored", [](SheetValues& v) { v.directoryRow = 7; }, false, 19, nullptr, "7"},
    {"layout mixed keeps",
     [](SheetValues& v) {
       // Row 3 is usable, yet the marker in the text keeps the stored "2".
       v.directoryDownload = "---";
       v.directoryRow = 3;
     },
     false, 19, "2", "2"},
    {"layout without a row keeps",
     [](SheetValues& v) {
       // A row of -1 must not reach the store as a number.
       v.directoryDownload = "12";
       v.directoryRow = -1;
     },
     false, 19, "12", "12"},
    {"policy without a row keeps",
     [](SheetValues& v) {
       v.sameFileName = "9";
       v.sameFileRow = -1;
     },
     true, 22, "9", "9"},
    {"post unticked keeps",
     [](SheetValues& v) {
       // The tick decides whether the text counts: unticked, "" leaves "a=1" alone, while the next
       // case stores the same "" because it is ticked.
       v.postText = "";
       v.postTicked = false;
     },
     false, 23, "a=1", "a=1"},
    {"post ticked empty stores empty",
     [](SheetValues& v) {
       v.postText = "";
       v.postTicked = true;
     },
     false, 23, "a=1", ""},
    {"post mixed keeps",
     [](SheetValues& v) {
       // Ticked, so the marker alone holds the write back.
       v.postText = "---";
       v.postTicked = true;
     },
     false, 23, "a=1", "a=1"},
    {"comment emptied", [](SheetValues& v) { v.comment = ""; }, false, 24, "c", ""},
    {"comment mixed keeps", [](SheetValues& v) { v.comment = "---"; }, false, 24, "c", "c"},
};

}  // namespace

TEST(SheetValuesTest, FieldMapByMode) {
  for (const Case& c : kCases) {
    Store store;
    // The item has a URL in every case but the one that needs it gone, so an absent result comes
    // from the edited control and not from an item without a URL.
    store.Value("1#0", "http://h/a.zip");
    if (c.field == 0) {
      if (c.stored)
        store.Value("1#0", c.stored);
      else
        store.Remove("1#0");
    } else if (c.stored) {
      store.Value("1#" + std::to_string(c.field), c.stored);
    }
    SheetValues v = Untouched();
    c.edit(v);
    v.ApplyTo(store, "1", c.currentItem);
    // Just the field of the case is compared; what else an unedited sheet writes, such as the
    // folder, is checked by the next test.
    EXPECT_EQ(Get(store, c.field), c.after) << c.name;
  }
}

TEST(SheetValuesTest, UntouchedSheetWritesOnlyWhatItShowsAndNeverTheOtherFields) {
  Store store;
  // These fields are filled beforehand with a value that no control holds, so writing or removing
  // one would show.
  for (int n : {1, 2, 3, 4, 5, 6, 14, 18}) store.Value("1#" + std::to_string(n), "k");
  store.Value("1#0", "http://h/a.zip");
  SheetValues v = Untouched();
  const auto url = v.ApplyTo(store, "1", true);
  // ASSERT and not EXPECT, as the next line dereferences the result.
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://h/a.zip");
  for (int n : {1, 2, 3, 4, 5, 6, 14, 18}) EXPECT_EQ(Get(store, n), "k") << n;
  EXPECT_EQ(Get(store, 11), "/dl");
  EXPECT_EQ(Get(store, 16), "0");
  EXPECT_EQ(Get(store, 19), "0");
  EXPECT_EQ(Get(store, 22), "0");
  // The comment is written even when it is empty and was absent before, so the result is "" and
  // not "<absent>".
  EXPECT_EQ(Get(store, 24), "");
  // None of these keys existed, and the sheet must not create them with "" as their value.
  for (int n : {7, 8, 9, 10, 12, 13, 15, 17, 20, 21, 23}) EXPECT_EQ(Get(store, n), "<absent>") << n;
  // The mixed marker itself reaches no field.
  SheetValues mixed;
  mixed.url = mixed.referer = mixed.userAgent = mixed.id = mixed.pass = mixed.proxy = "---";
  mixed.downloadFolder = mixed.downloadSize = mixed.timeOut = mixed.redirectCheck = "---";
  mixed.crcHash = mixed.directoryDownload = mixed.saveFileName = mixed.bufferSize = "---";
  mixed.sameFileName = mixed.postText = mixed.comment = "---";
  mixed.cookies = {"---"};
  // A valid mode here and the tick below take away the other reasons for holding back login and
  // post text, so the marker has to do it.
  mixed.mode = 0;
  mixed.postTicked = true;
  Store clean;
  clean.Value("2#0", "http://x/");
  mixed.ApplyTo(clean, "2", false);
  // A marker written to another field would add a key. Overwriting the URL would leave the count
  // at 1; the first case of the table covers that.
  EXPECT_EQ(clean.Count(), 1u);
}
