/*
 * Spells field keys, item "a" and field 3 giving "a#3", and hands whole-item removal to the store.
 */
#include "downloadwindow/ItemStore.h"

#include "platform/text/Numbers.h"

namespace ItemStore {

std::string Key(std::string_view itemKey, int field) {
  return std::string(itemKey) + "#" + pf::Str(field);
}

void RemoveRecord(ItemRecords& store, std::string_view itemKey) {
  store.RemoveItem(itemKey);
}

}  // namespace ItemStore
