#pragma once

#include <string>
#include <string_view>

#include "downloadwindow/ItemRecords.h"

// The settings records of a window's items: field n of the item `itemKey` is stored under
// itemKey + "#" + n; an absent key means the default applies.
namespace ItemStore {

inline constexpr int kFieldCount = ItemRecords::kFieldCount;

std::string Key(std::string_view itemKey, int field);

// Removes the item's 25 fields at once, whatever the store holds besides.
void RemoveRecord(ItemRecords& store, std::string_view itemKey);

}  // namespace ItemStore
