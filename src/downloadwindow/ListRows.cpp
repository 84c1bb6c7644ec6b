#include "downloadwindow/ListRows.h"

#include "platform/ui/Desktop.h"

namespace ListRows {

bool PaintOddRow(pf::Graphics& g, int row) {
  if (row % 2 == 1) {
    g.SetForeColor(kOddRowColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}

std::vector<std::string> RemoveSelected(pf::ListBox& list) {
  std::vector<std::string> removed;
  int row = 0;
  while (row < list.ListCount()) {
    if (list.Selected(row)) {
      removed.push_back(list.Cell(row, 1));
      list.RemoveRow(row);
    } else {
      ++row;
    }
  }
  return removed;
}

void SelectAll(pf::ListBox& list) {
  for (int row = 0; row < list.ListCount(); ++row) list.SetSelected(row, true);
}

bool IsSelectAllKey(const std::string& key) {
  return (key == "a" || key == "A") && pf::CommandKey();
}

std::string SelectedText(const pf::ListBox& list) {
  std::string text;
  for (int row = 0; row < list.ListCount(); ++row) {
    if (!list.Selected(row)) continue;
    if (!text.empty()) text += '\r';
    text += list.Cell(row, 0);
  }
  return text;
}

}  // namespace ListRows
