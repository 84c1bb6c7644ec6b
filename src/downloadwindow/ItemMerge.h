#pragma once

#include <array>
#include <optional>
#include <string>

#include "downloadwindow/ItemRecords.h"
#include "prefs/prefa.h"

// The merge of one setting over the items the item settings window edits: each item folds
// its stored value (or the setting's default) into the running merged text, which ends as
// the shared value, the default, nothing, or the mixed marker "---".
namespace ItemMerge {

inline constexpr const char* kMixed = "---";

// The fields the window shows and writes, in the order they are folded.
inline constexpr std::array<int, 17> kFields = {0,  7,  8,  9,  10, 11, 12, 13, 15,
                                                16, 17, 19, 20, 21, 22, 23, 24};

// The text that stands for an item without field n, while its preference switch allows;
// nothing for a field without a default in force.
std::optional<std::string> Default(int n, const prefa& pref);

// Folds field n of the item `itemKey` into `merged`. `selectedRows` is the number of rows
// selected in the queue list at the moment: with two or more, a value of the item's own
// must equal the default in force to take part.
std::string Fold(const std::string& merged, int n, const std::string& itemKey,
                 const ItemRecords& store, int selectedRows, const prefa& pref);

}  // namespace ItemMerge
