/*
 * Stateless helpers over a list box and a graphics context: rows are painted, read, removed or
 * selected through the list's own calls, while the key tests only answer and leave the action to
 * the caller.
 */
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
  const std::vector<int> rows = list.SelectedRows();
  std::vector<std::string> removed;
  removed.reserve(rows.size());
  // The texts are read before RemoveRows, since these row numbers fit the list only while its rows
  // are still there.
  for (int row : rows) removed.push_back(list.Cell(row, 1));
  list.RemoveRows(rows);
  return removed;
}

void SelectAll(pf::ListBox& list) {
  list.SelectAll();
}

bool IsRemoveKey(const std::string& key) {
  return key == "\b" || key == "\x7f";
}

bool IsSelectAllKey(const std::string& key) {
  return (key == "a" || key == "A") && pf::CommandKey();
}

std::string SelectedText(const pf::ListBox& list) {
  std::string text;
  for (int row : list.SelectedRows()) {
    if (!text.empty()) text += '\r';
    text += list.Cell(row, 0);
  }
  return text;
}

}  // namespace ListRows
