#include "downloadwindow/ItemStore.h"

#include "platform/text/Numbers.h"

namespace ItemStore {

std::string Key(std::string_view itemKey, int field) {
  return std::string(itemKey) + "#" + pf::Str(field);
}

void RemoveRecord(pf::DictionaryOf<std::string>& store, std::string_view itemKey) {
  for (int n = 0; n < kFieldCount; ++n) {
    const std::string key = Key(itemKey, n);
    if (store.HasKey(key)) store.Remove(key);
  }
}

}  // namespace ItemStore
