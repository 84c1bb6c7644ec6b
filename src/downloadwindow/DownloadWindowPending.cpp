// Operations of the download window whose behaviour is not built yet. Each does nothing
// and returns the neutral value (false, an empty text, no folder). A file that builds a
// concern takes its definitions out of here.

#include "downloadwindow/DownloadWindow.h"

// ---- Queue & transfer control ----------------------------------------------------------------


// ---- Behaviour -------------------------------------------------------------------------------

void DownloadWindow::BevelButton3_Action(pf::BevelButton&) {}

bool DownloadWindow::ListBox1_CellBackgroundPaint(SelListBox&, pf::Graphics&, int, int) {
  return false;
}

void DownloadWindow::ListBox1_DoubleClick(SelListBox&) {}

bool DownloadWindow::ListBox1_MouseDown(SelListBox&, int, int) {
  return false;
}

bool DownloadWindow::ListBox1_KeyDown(SelListBox&, const std::string&) {
  return false;
}

void DownloadWindow::ListBox1_DropObject(SelListBox&, pf::DragItem&, int) {}

void DownloadWindow::ListBox1_Open(SelListBox&) {}

bool DownloadWindow::ListBox1_DragRow(SelListBox&, pf::DragItem&, int) {
  return false;
}

bool DownloadWindow::ListBox1_ConstructContextualMenu(SelListBox&, pf::MenuItem&, int, int) {
  return false;
}

bool DownloadWindow::ListBox1_ContextualMenuAction(SelListBox&, pf::MenuItem&) {
  return false;
}

bool DownloadWindow::EditField2_MouseDown(allEditfield&, int, int) {
  return false;
}

bool DownloadWindow::EditField2_KeyDown(allEditfield&, const std::string&) {
  return false;
}

void DownloadWindow::EditField2_Open(allEditfield&) {}

bool DownloadWindow::CookieListBox_CellBackgroundPaint(SelListBox&, pf::Graphics&, int, int) {
  return false;
}

bool DownloadWindow::CookieListBox_KeyDown(SelListBox&, const std::string&) {
  return false;
}

void DownloadWindow::CookieListBox_DropObject(SelListBox&, pf::DragItem&, int) {}

void DownloadWindow::CookieListBox_Open(SelListBox&) {}

bool DownloadWindow::CookieListBox_DragRow(SelListBox&, pf::DragItem&, int) {
  return false;
}

bool DownloadWindow::CookieListBox_ConstructContextualMenu(SelListBox&, pf::MenuItem&, int, int) {
  return false;
}

bool DownloadWindow::CookieListBox_ContextualMenuAction(SelListBox&, pf::MenuItem&) {
  return false;
}

void DownloadWindow::CookiePushButton1_Action(pf::PushButton&) {}

void DownloadWindow::CookiePushButton2_Action(pf::PushButton&) {}

void DownloadWindow::CookiePushButton3_Action(pf::PushButton&) {}

void DownloadWindow::CookiePushButton4_Action(pf::PushButton&) {}

bool DownloadWindow::EditField1_MouseDown(allEditfield&, int, int) {
  return false;
}

void DownloadWindow::EditField1_Open(allEditfield&) {}

void DownloadWindow::PushButton1_Action(pf::PushButton&) {}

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

void DownloadWindow::MP_CookieAppend(const std::string&) {}

void DownloadWindow::MP_BackgrowndMode(const std::string&) {}

void DownloadWindow::MP_CookieCustomise() {}

void DownloadWindow::MP_CookieReload() {}

void DownloadWindow::MP_WindowCookieClear() {}
