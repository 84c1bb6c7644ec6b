#pragma once

#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"

// What the window's queue and cookie lists share: the painting of odd rows, the keys, the
// removal and selection of rows and the text a drag of rows carries.
namespace ListRows {

inline constexpr uint32_t kOddRowColour = 0xEDF3FE;

// Odd rows get the light blue background; the list then draws the text. Always false.
bool PaintOddRow(pf::Graphics& g, int row);
// Removes the selected rows, top down; answers the removed rows' column-1 texts.
std::vector<std::string> RemoveSelected(pf::ListBox& list);
void SelectAll(pf::ListBox& list);
// A key that removes a list's selected rows: Backspace, and Delete as on every Linux list.
bool IsRemoveKey(const std::string& key);
// The key is "a" (any case) with the Command key held.
bool IsSelectAllKey(const std::string& key);
// Column 0 of the selected rows, one a line (CR), for a drag out of the list.
std::string SelectedText(const pf::ListBox& list);

}  // namespace ListRows
