// The menu bar's commands for the queue: which of them the window enables, and what each
// one does.

#include "app/FileActions.h"
#include "app/IntakeRefusals.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ListRows.h"
#include "platform/ui/Desktop.h"

namespace {

void Enable(pf::MenuItem* item) {
  if (item) item->SetEnabled(true);
}

}  // namespace

bool DownloadWindow::MP_IsFrontWindow() const {
  // The drop window floats above the others: the window behind it counts as the front one.
  const bool dropWindow = myglobal::g_DropWindowCheck[0] || myglobal::g_DropWindowCheck[1];
  return pf::Window::At(dropWindow ? 1 : 0).get() == this;
}

void DownloadWindow::Event_EnableMenuItems() {
  if (!MP_IsFrontWindow() || !GetMenuBar()) return;
  Enable(EditPaste());
  // The list being read is hidden; Delete All waits for it and empties it then.
  // Nothing else acts on the rows until the list is in.
  if (MP_ListBeingRead()) {
    Enable(menu_del());
    return;
  }
  if (ListBox1->ListCount() == 0 || !ListBox1->ForcusCheck) return;
  for (pf::MenuItem* item : {menu_All(), menu_del(), menu_URLListExport(), menu_SelDel()})
    Enable(item);
  if (ListBox1->SelCount() == 0) return;
  Enable(menu_ItemInfo());
  if (ListBox1->ListIndex() >= 0 && !ListBox1->Cell(ListBox1->ListIndex(), 0).empty()) {
    Enable(EditCopy());
    Enable(menu_urlcopy());
  }
}

bool DownloadWindow::_EditPaste_Action() {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  if (!ListBox1->ForcusCheck) return false;
  const std::string text = pf::ClipboardText();
  if (text.empty()) return false;
  MP_ReadDownloadList(text, "", false);
  return true;
}

bool DownloadWindow::_menu_URLListExport_Action() {
  if (MP_IsFrontWindow() && ListBox1->ListCount() > 0) myglobal::MG_hozon(*ListBox1, this);
  return false;
}

bool DownloadWindow::_menu_SelDel_Action() {
  MP_SelDelete();
  return false;
}

bool DownloadWindow::_menu_del_Action() {
  MP_DeleteAll();
  return false;
}

void DownloadWindow::MP_DeleteAll() {
  if (MP_AfterListRead([this] { MP_DeleteAll(); })) return;
  MP_DropQueueRows(MP_AllQueueKeys());
  ListBox1->DeleteAllRows();
  MP_TotalCountInfo(true);  // the counter follows the emptied list
  // At once: a save under way holds the rows that went, and gives up.
  MP_ListSave();
}

bool DownloadWindow::_menu_All_Action() {
  if (ListBox1->ForcusCheck && !MP_ListBeingRead()) ListRows::SelectAll(*ListBox1);
  return false;
}

bool DownloadWindow::_menu_urlcopy_Action() {
  // The selected row nearest the top.
  const int row = ListBox1->ListIndex();
  if (row >= 0) pf::SetClipboardText(ListBox1->Cell(row, 0));
  return false;
}

bool DownloadWindow::_EditCopy_Action() {
  if (ListBox1->ForcusCheck) _menu_urlcopy_Action();
  return false;
}
