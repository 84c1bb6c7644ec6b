/*
 * Reduces one setting of several items to a single text. Each call of Fold takes the result of the
 * one before as `merged`, reads the item's record and falls back on the preferences through
 * Default. An empty text means that nothing has been taken up yet, and the mixed marker, once
 * reached, stays to the end.
 */
#include "downloadwindow/ItemMerge.h"

#include "downloadwindow/ItemStore.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"

namespace ItemMerge {

std::optional<std::string> Default(int n, const prefa& pref) {
  switch (n) {
    case 7:  // the switch is inverted: 0 sends a referer
      if (pref.RefererCheck == 0) return pref.Referer;
      return std::nullopt;
    case 8:
      if (pref.UserAgentCheck == 1) return pref.UserAgent;
      return std::nullopt;
    case 9:
      // Compared as one text, so a stored login matches only with the same three parts in this
      // order.
      if (pref.AuthorizationCheck == 1)
        return pref.AuthorizationID + "\x02" + pref.AuthorizationPass + "\x02" +
               pf::Str(pref.AuthorizationOption);
      return std::nullopt;
    case 10:
      if (pref.ProxyCheck == 1) return pref.Proxy;
      return std::nullopt;
    case 11:
      return pref.DLFolder;
    case 12:
      return pf::Str(pref.DownloadSize);
    case 13:
      return pf::Str(pref.TimeOut);
    case 16:
      return pf::Str(pref.RedirectCheck);
    case 19:
      return pf::Str(pref.DirectoryDownload);
    case 21:
      return pf::Str(pref.DownloadBufferSize);
    case 22:
      return pf::Str(pref.SameFileName);
    default:
      return std::nullopt;
  }
}

namespace {

// A value of the item's own meets a merged (or empty) text: it must equal the default in
// force; field 0 has no default test.
std::string AgainstDefault(const std::string& value, int n, const prefa& pref) {
  if (n == 0) return value;
  const auto fallback = Default(n, pref);
  // Without a default in force, any value of the item's own ends as mixed here.
  return fallback && pf::TextEq(value, *fallback) ? value : kMixed;
}

}  // namespace

// With a default of 60 for field 13 and three rows selected, an item without the field gives "60",
// a stored "60" keeps it, and a stored "30" turns it into "---".
std::string Fold(const std::string& merged, int n, const std::string& itemKey,
                 const ItemRecords& store, int selectedRows, const prefa& pref) {
  if (pf::TextEq(merged, kMixed)) return kMixed;
  const std::string key = ItemStore::Key(itemKey, n);
  const bool present = store.HasKey(key);
  if (!merged.empty()) {
    if (present) return pf::TextEq(store.Value(key), merged) ? merged : kMixed;
    if (n == 0) return merged;
    const auto fallback = Default(n, pref);
    return fallback && pf::TextEq(merged, *fallback) ? merged : kMixed;
  }
  if (present) {
    const std::string& value = store.Value(key);
    return selectedRows >= 2 ? AgainstDefault(value, n, pref) : value;
  }
  return Default(n, pref).value_or(std::string());
}

}  // namespace ItemMerge
