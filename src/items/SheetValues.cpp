#include "items/SheetValues.h"

#include "downloadwindow/ItemMerge.h"
#include "downloadwindow/ItemStore.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"

namespace {

bool Mixed(const std::string& text) {
  return pf::TextEq(text, ItemMerge::kMixed);
}

// Empty removes (the default applies again), "---" keeps, anything else is stored.
void Common(ItemRecords& store, const std::string& key, const std::string& text) {
  if (text.empty()) {
    if (store.HasKey(key)) store.Remove(key);
  } else if (!Mixed(text)) {
    store.Value(key, text);
  }
}

// A popup index behind its property: "---" keeps, and so does a popup that shows no row
// (a stored index that names no row), so "-1" is never stored.
void Index(ItemRecords& store, const std::string& key,
           const std::string& property, int row) {
  if (Mixed(property) || row < 0) return;
  store.Value(key, pf::Str(row));
}

}  // namespace

std::optional<std::string> SheetValues::ApplyTo(ItemRecords& store,
                                                const std::string& itemKey,
                                                bool currentItem) const {
  auto key = [&](int n) { return ItemStore::Key(itemKey, n); };
  std::optional<std::string> newURL;

  // #0: never removed; an item without a stored URL takes no "*" addition.
  if (!url.empty() && !Mixed(url)) {
    if (url[0] == '*') {
      if (store.HasKey(key(0))) newURL = store.Value(key(0)) + url.substr(1);
    } else {
      newURL = url;
    }
    if (newURL) store.Value(key(0), *newURL);
  }

  // #7: for the current item "*" extends a stored referer that begins with "http"; a
  // referer that is absent or of another kind stays as it is.
  if (currentItem && !referer.empty() && referer[0] == '*') {
    if (store.HasKey(key(7)) && pf::StartsWithText(store.Value(key(7)), "http"))
      store.Value(key(7), store.Value(key(7)) + referer.substr(1));
  } else {
    Common(store, key(7), referer);
  }

  Common(store, key(8), userAgent);

  // #9: only a real password with a chosen send mode; never removed.
  if (!pass.empty() && !Mixed(pass) && !Mixed(id) && mode >= 0)
    store.Value(key(9), id + "\x02" + pass + "\x02" + pf::Str(mode));

  Common(store, key(10), proxy);
  if (!downloadFolder.empty() && !Mixed(downloadFolder)) store.Value(key(11), downloadFolder);
  Common(store, key(12), downloadSize);
  Common(store, key(13), timeOut);

  // #15: a "---" row anywhere keeps the item's own cookies.
  bool keepCookies = false;
  std::string joined;
  for (const auto& row : cookies) {
    if (Mixed(row)) {
      keepCookies = true;
      break;
    }
    joined += row + "\x02";
  }
  if (!keepCookies) {
    if (!joined.empty())
      store.Value(key(15), joined);
    else if (currentItem && store.HasKey(key(15)))
      store.Value(key(15), "");
  }

  if (!Mixed(redirectCheck)) store.Value(key(16), redirectTicked ? "1" : "0");

  // #17: never removed; an empty hash empties a stored one (selected rows: always stored).
  if (!Mixed(crcHash)) {
    if (!crcHash.empty() || !currentItem || store.HasKey(key(17))) store.Value(key(17), crcHash);
  }

  Index(store, key(19), directoryDownload, directoryRow);
  Common(store, key(20), saveFileName);
  Common(store, key(21), bufferSize);
  Index(store, key(22), sameFileName, sameFileRow);

  if (!Mixed(postText) && postTicked) store.Value(key(23), postText);
  if (!Mixed(comment)) store.Value(key(24), comment);
  return newURL;
}
