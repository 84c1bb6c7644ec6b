// The list page: the queue list's painting, keys, drops, drags and contextual menu, and the
// entry field with its "追加" button below it.

#include <string>
#include <vector>

#include "app/EditCMenu.h"
#include "app/IntakeRefusals.h"
#include "app/S_Menu.h"
#include "app/TextConversion.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/ListRows.h"
#include "platform/ui/Desktop.h"

namespace {

bool IsReturnOrEnter(const std::string& key) {
  return key == "\r" || key == "\x03";
}

}  // namespace

bool DownloadWindow::ListBox1_CellBackgroundPaint(SelListBox&, pf::Graphics& g, int row, int) {
  return ListRows::PaintOddRow(g, row);
}

void DownloadWindow::ListBox1_DoubleClick(SelListBox&) {
  MP_SelectItemInfo();
}

bool DownloadWindow::ListBox1_MouseDown(SelListBox&, int, int) {
  MP_TotalCountInfo(false);
  return false;
}

bool DownloadWindow::ListBox1_KeyDown(SelListBox& list, const std::string& key) {
  // The rows of a list being read are not the list yet: nothing acts on them.
  if (MP_ListBeingRead()) return true;
  if (ListRows::IsRemoveKey(key)) {
    const std::vector<std::string> keys = ListRows::RemoveSelected(list);
    MP_DropQueueRows(keys);
    MP_ListItemsLeft(keys);
    MP_TotalCountInfo(false);
    return true;
  }
  if (ListRows::IsSelectAllKey(key)) ListRows::SelectAll(list);
  return false;
}

void DownloadWindow::ListBox1_DropObject(SelListBox&, pf::DragItem& item, int) {
  MP_ListDrop(item);
}

void DownloadWindow::ListBox1_Open(SelListBox& list) {
  list.AcceptTextDrop();
  MP_WatchRowDrag(list);
}

bool DownloadWindow::ListBox1_DragRow(SelListBox& list, pf::DragItem& drag, int) {
  if (MP_ListBeingRead()) return false;
  drag.SetText(ListRows::SelectedText(list));
  p_DragCheck = true;
  return true;
}

bool DownloadWindow::ListBox1_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base, int,
                                                      int) {
  if (MP_ListBeingRead()) return false;
  const bool anySelected = list.SelCount() > 0;
  const bool anyRow = list.ListCount() > 0;
  if (anySelected) base.AddRow(S_Menu::SelectItemInfo());
  if (list.ListIndex() >= 0 && list.Selected(list.ListIndex()))
    base.AddRow(S_Menu::SelectionItemDelete());
  if (anyRow) {
    base.AddRow(S_Menu::DeleteAll());
    base.AddRow("-");
    base.AddRow(S_Menu::SelAll());
  }
  if (pf::ClipboardHasText()) {
    base.AddRow(S_Menu::Paste());
    base.AddRow(S_Menu::PasteURLTranslation());
  }
  return true;
}

bool DownloadWindow::ListBox1_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const std::string& t = chosen.Text();
  if (t == S_Menu::SelectionItemDelete()) {
    MP_SelDelete();
  } else if (t == S_Menu::DeleteAll()) {
    MP_DeleteAll();
  } else if (t == S_Menu::SelAll()) {
    ListRows::SelectAll(list);
  } else if (t == S_Menu::SelectItemInfo()) {
    MP_SelectItemInfo();
  } else if (t == S_Menu::Paste() || t == S_Menu::PasteURLTranslation()) {
    if (pf::ClipboardHasText())
      MP_ReadDownloadList(myglobal::MG_textcon(pf::ClipboardText()), "",
                          t == S_Menu::PasteURLTranslation());
  }
  return true;
}

bool DownloadWindow::EditField2_MouseDown(allEditfield& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}

bool DownloadWindow::EditField2_KeyDown(allEditfield& field, const std::string& key) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  if (!IsReturnOrEnter(key)) return false;
  const std::string text = field.Text();
  MP_ReadDownloadList(text, "", false);
  if (EditField2.Exists()) EditField2->SetText("");
  return true;
}

void DownloadWindow::EditField2_Open(allEditfield&) {}

void DownloadWindow::BevelButton3_Action(pf::BevelButton&) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const std::string text = EditField2->Text();
  EditField2->SetText("");
  MP_ReadDownloadList(text, "", false);
}

// ---- Shared by both lists and the window

void DownloadWindow::MP_ListDrop(pf::DragItem& item) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  // Rows of our own lists dragged back onto them add nothing.
  if (!p_DragCheck && item.TextAvailable())
    MP_ReadDownloadList(myglobal::MG_textcon(item.Text()), "", false);
  p_DragCheck = false;
}

void DownloadWindow::MP_WatchRowDrag(SelListBox& list) {
  std::weak_ptr<pf::Window> weak = weak_from_this();
  // Cleared however the drag ends, so that a drag dropped elsewhere does not make the
  // next real drop on the window be ignored.
  list.DragEnded = [weak, this] {
    if (auto keep = weak.lock()) p_DragCheck = false;
  };
}

std::vector<std::string> DownloadWindow::MP_AllQueueKeys() const {
  // The control is looked up once, not twice a row: a queue may hold a million.
  const SelListBox& list = *ListBox1;
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(list.ListCount()));
  for (int r = 0, rows = list.ListCount(); r < rows; ++r) keys.push_back(list.Cell(r, 1));
  return keys;
}

void DownloadWindow::MP_DropQueueRows(const std::vector<std::string>& keys) {
  // No part of the window reads a removed row's record again.
  for (const std::string& key : keys)
    if (!key.empty() && key != p_StageIndex) ItemStore::RemoveRecord(*p_ListInfo, key);
}
