// The URL list page: the text intake, rows added and removed, keys, drops and drags, the
// contextual menu, "全削除" and the menu bar's list commands.

#include <cstdint>
#include <exception>
#include <vector>

#include "app/FileActions.h"
#include "app/IntakeRefusals.h"
#include "app/Menu.h"
#include "app/S_Menu.h"
#include "app/TextConversion.h"
#include "app/URLBatch.h"
#include "app/UrlLength.h"
#include "app/myglobal.h"
#include "downloadwindow/ListRows.h"
#include "links/MakeRenbanList.h"
#include "platform/core/MsgBox.h"
#include "platform/io/FolderItem.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"
#include "windows/scrap/ScrapWindow.h"

namespace {

// A dropped file larger than this is not read: it would be held whole.
constexpr int64_t kListFileLimit = int64_t{64} << 20;

void Enable(pf::MenuItem* item) {
  if (item) item->SetEnabled(true);
}

}  // namespace

void ScrapWindow::MP_ReadDownloadList(const std::string& text) {
  auto offer = [this](const std::string& url) {
    if (pf::StartsWithText(url, "http:") || pf::StartsWithText(url, "ftp:")) {
      MP_AddDownloadItem(url);
    } else if (pf::StartsWithText(url, "ttp:")) {
      MP_AddDownloadItem("h" + url);
    }
  };
  myglobal::IntakeRefusals refusals;  // one box for the whole text
  for (const std::string& raw : URLBatch::Lines(text)) {
    const std::string line = pf::Trim(myglobal::MG_textconUni(pf::TaggedText{raw, {}}).bytes);
    if (line.empty() || myglobal::MG_UrlTooLong(line, "ScrapWindow.MP_ReadDownloadList")) continue;
    std::vector<std::string> expanded;
    if (!myglobal::MG_MakeRenbanList(line, expanded, 0).empty()) {
      if (line.back() != '/') offer(line);
    } else {
      for (const std::string& url : expanded)
        if (!url.empty()) offer(url);
    }
  }
  MP_ListCountPrint();
}

void ScrapWindow::MP_AddDownloadItem(const std::string& url) {
  try {
    if (url.empty()) return;
    ListBox1->AddRow(url);
    MP_ListCountPrint();
  } catch (const std::exception&) {
    pf::MsgBox("Error<MP_AddDownloadItem>");
  }
}

void ScrapWindow::MP_SelDelete() {
  // In one pass, whatever the selection: the user goes on from the row after it.
  pf::ListBox& list = *ListBox1;
  list.RemoveRows(list.SelectedRows());
  MP_ListCountPrint();
}

void ScrapWindow::MP_ListCountPrint() {
  StaticText1->SetText(kCountLabel + std::to_string(ListBox1->ListCount()));
}

bool ScrapWindow::ListBox1_KeyDown(SelListBox& list, const std::string& key) {
  if (ListRows::IsRemoveKey(key)) {
    MP_SelDelete();
    return true;
  }
  if (ListRows::IsSelectAllKey(key)) ListRows::SelectAll(list);
  return false;
}

void ScrapWindow::ListBox1_Open(SelListBox& list) {
  list.AcceptTextDrop();
  // Files dropped on the list come to its own handler, not the window's.
  list.AcceptFileDrop("special/any");
  list.AcceptFileDrop("text/plain");
  std::weak_ptr<pf::Window> weak = weak_from_this();
  // However a drag of rows ends (reordered inside the list, dropped elsewhere or nowhere),
  // the next real drop is taken.
  list.DragEnded = [weak, this] {
    if (auto keep = weak.lock()) p_DragCheck = false;
  };
}

void ScrapWindow::ListBox1_DropObject(SelListBox&, pf::DragItem& item, int) {
  // One box for the drop, not one a line of its files.
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);
  if (!p_DragCheck && item.TextAvailable()) MP_ReadDownloadList(item.Text());
  // Every dropped file is read, each line on its own.
  for (const std::string& path : item.FolderItems()) {
    pf::FolderItem file(path);
    if (!file.Exists() || file.Directory() || file.Length() > kListFileLimit) continue;
    auto in = pf::TextInputStream::Open(file);
    if (!in) continue;
    while (!in->Eof()) MP_ReadDownloadList(in->ReadLine());
    in->Close();
  }
  p_DragCheck = false;
}

void ScrapWindow::BevelButton1_Open(pf::BevelButton& b) {
  b.AcceptTextDrop();
}

void ScrapWindow::BevelButton1_DropObject(pf::BevelButton&, pf::DragItem& item, int) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  if (!p_DragCheck && item.TextAvailable()) MP_ReadDownloadList(item.Text());
  p_DragCheck = false;
}

bool ScrapWindow::ListBox1_DragRow(SelListBox& list, pf::DragItem& drag, int) {
  // One text of the selected rows' URLs, one a line: what a drag carries on this desktop.
  drag.SetText(ListRows::SelectedText(list));
  p_DragCheck = true;
  return true;
}

bool ScrapWindow::ListBox1_CellBackgroundPaint(SelListBox&, pf::Graphics& g, int row, int) {
  return ListRows::PaintOddRow(g, row);
}

bool ScrapWindow::ListBox1_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base, int, int) {
  if (list.ListIndex() >= 0 && list.Selected(list.ListIndex()))
    base.AddRow(S_Menu::SelectionItemDelete());
  if (list.ListCount() > 0) {
    base.AddRow(S_Menu::DeleteAll());
    base.AddRow(S_Menu::SelAll());
  }
  return true;
}

bool ScrapWindow::ListBox1_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen) {
  const std::string& t = chosen.Text();
  if (t == S_Menu::SelectionItemDelete()) {
    MP_SelDelete();
  } else if (t == S_Menu::DeleteAll()) {
    list.DeleteAllRows();
    MP_ListCountPrint();
  } else if (t == S_Menu::SelAll()) {
    ListRows::SelectAll(list);
  }
  return false;
}

void ScrapWindow::BevelButton10_Action(pf::BevelButton&) {
  if (ListBox1->ListCount() == 0) return;
  ListBox1->DeleteAllRows();
  MP_ListCountPrint();
}

// ---- Menu commands

void ScrapWindow::Event_EnableMenuItems() {
  if (!IsFrontWindow() || !GetMenuBar()) return;
  Enable(EditPaste());
  if (ListBox1->ListCount() == 0 || !ListBox1->ForcusCheck) return;
  for (pf::MenuItem* item : {menu_All(), menu_del(), menu_URLListExport(), menu_SelDel()})
    Enable(item);
  const int row = ListBox1->ListIndex();
  if (row >= 0 && !ListBox1->Cell(row, 0).empty()) {
    Enable(EditCopy());
    Enable(menu_urlcopy());
  }
}

bool ScrapWindow::_EditCopy_Action() {
  if (ListBox1->ForcusCheck) _menu_urlcopy_Action();
  return false;
}

bool ScrapWindow::_EditPaste_Action() {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  if (!ListBox1->ForcusCheck) return false;
  const std::string text = pf::ClipboardText();
  if (text.empty()) return false;
  MP_ReadDownloadList(text);
  return true;
}

bool ScrapWindow::_menu_All_Action() {
  if (ListBox1->ForcusCheck) ListRows::SelectAll(*ListBox1);
  return false;
}

bool ScrapWindow::_menu_del_Action() {
  ListBox1->DeleteAllRows();
  MP_ListCountPrint();
  return false;
}

bool ScrapWindow::_menu_SelDel_Action() {
  MP_SelDelete();
  return false;
}

bool ScrapWindow::_menu_urlcopy_Action() {
  const int row = ListBox1->ListIndex();
  if (row >= 0) pf::SetClipboardText(ListBox1->Cell(row, 0));
  return false;
}

bool ScrapWindow::_menu_kakidasi_Action() {
  if (IsFrontWindow() && ListBox1->ListCount() > 0) myglobal::MG_hozon(*ListBox1, this);
  return false;
}
