// Operations of the download window whose behaviour is not built yet. Each does nothing
// and returns the neutral value (false, an empty text, no folder). A file that builds a
// concern takes its definitions out of here.

#include "downloadwindow/DownloadWindow.h"

// ---- Queue & transfer control ----------------------------------------------------------------

// ---- Behaviour -------------------------------------------------------------------------------

bool DownloadWindow::EditField1_MouseDown(allEditfield&, int, int) {
  return false;
}

void DownloadWindow::EditField1_Open(allEditfield&) {}

bool DownloadWindow::StopCanvas_MouseDown(pf::Canvas&, int, int) {
  return false;
}

void DownloadWindow::BevelButton6_Action(pf::BevelButton&) {}

void DownloadWindow::PopupMenu1_Change(pf::PopupMenu&) {}

void DownloadWindow::BevelButton7_Action(pf::BevelButton&) {}

void DownloadWindow::BevelButton7_Open(pf::BevelButton&) {}

void DownloadWindow::Event_EnableMenuItems() {}

void DownloadWindow::Event_DropObject(pf::DragItem&, int) {}

bool DownloadWindow::Event_ConstructContextualMenu(pf::MenuItem&, int, int) {
  return false;
}

bool DownloadWindow::Event_ContextualMenuAction(pf::MenuItem&) {
  return false;
}

bool DownloadWindow::_EditPaste_Action() {
  return false;
}

bool DownloadWindow::_menu_URLListExport_Action() {
  return false;
}

bool DownloadWindow::_menu_SelDel_Action() {
  return false;
}

bool DownloadWindow::_menu_del_Action() {
  return false;
}

bool DownloadWindow::_menu_All_Action() {
  return false;
}

bool DownloadWindow::_menu_urlcopy_Action() {
  return false;
}

bool DownloadWindow::_EditCopy_Action() {
  return false;
}

bool DownloadWindow::_menu_CRCListRead_Action() {
  return false;
}

void DownloadWindow::MP_CRCListRead(const std::string&, const std::string&, bool) {}

void DownloadWindow::MP_BackgrowndMode(const std::string&) {}

