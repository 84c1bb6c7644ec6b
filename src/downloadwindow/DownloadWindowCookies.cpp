// The window cookie jar (p_Cookie) and the cookie page that shows and edits it. The page's
// list is an editing copy: the jar changes only with "Save Cookie".

#include "app/S_Menu.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ListRows.h"
#include "downloadwindow/WindowCookieJar.h"

// Holds the window's cookies as text entries in p_Cookie and mirrors them in CookieListBox for
// editing. A new entry goes through the jar's Merge and then refills the list, while rows added,
// edited or deleted by the user stay in the list until MP_CookieCustomise rebuilds p_Cookie from
// them. A reload, whether by button or after a merge, replaces unsaved rows with the jar's
// entries.
void DownloadWindow::MP_CookieAppend(const std::string& entry) {
  WindowCookieJar::Merge(p_Cookie, entry);
  MP_CookieReload();
}

void DownloadWindow::MP_CookieCustomise() {
  p_Cookie.clear();
  // Each row becomes one entry, with byte 1 between its two cells: "New URL" and "New Cookie" are
  // stored as "New URL\x01New Cookie".
  for (int r = 0; r < CookieListBox->ListCount(); ++r)
    p_Cookie.push_back(CookieListBox->Cell(r, 0) + '\x01' + CookieListBox->Cell(r, 1));
  // Rows past the limit are cut from the end of the jar, yet stay in the list until the next
  // reload.
  if (p_Cookie.size() > WindowCookieJar::kSavedLimit) p_Cookie.resize(WindowCookieJar::kSavedLimit);
  if (p_Cookie.empty()) SetTitle("Downloader");
}

void DownloadWindow::MP_CookieReload() {
  // Entries can arrive while the list does not exist; the jar keeps them for a later reload.
  if (!CookieListBox.Exists()) return;
  CookieListBox->DeleteAllRows();
  for (const std::string& entry : p_Cookie)
    CookieListBox->AddRow(
        std::vector<std::string>{WindowCookieJar::Url(entry), WindowCookieJar::CookieText(entry)});
}

void DownloadWindow::MP_WindowCookieClear() {
  p_Cookie.clear();
  SetTitle("Downloader");
  if (CookieListBox.Exists()) CookieListBox->DeleteAllRows();
}

bool DownloadWindow::CookieListBox_CellBackgroundPaint(SelListBox&, pf::Graphics& g, int row, int) {
  return ListRows::PaintOddRow(g, row);
}

bool DownloadWindow::CookieListBox_KeyDown(SelListBox& list, const std::string& key) {
  if (ListRows::IsRemoveKey(key)) {
    ListRows::RemoveSelected(list);
    return true;
  }
  if (ListRows::IsSelectAllKey(key)) ListRows::SelectAll(list);
  return false;
}

void DownloadWindow::CookieListBox_DropObject(SelListBox&, pf::DragItem& item, int) {
  MP_ListDrop(item);
}

void DownloadWindow::CookieListBox_Open(SelListBox& list) {
  list.AcceptTextDrop();
  // Every cell is edited in place.
  list.SetColumnEditable(0, true);
  list.SetColumnEditable(1, true);
  MP_WatchRowDrag(list);
}

bool DownloadWindow::CookieListBox_DragRow(SelListBox& list, pf::DragItem& drag, int) {
  drag.SetText(ListRows::SelectedText(list));
  // While this is set, Event_DropObject does not read the dragged text as a download list.
  p_DragCheck = true;
  return true;
}

bool DownloadWindow::CookieListBox_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base,
                                                           int, int) {
  if (list.ListIndex() >= 0 && list.Selected(list.ListIndex()))
    base.AddRow(S_Menu::SelectionItemDelete());
  if (list.ListCount() > 0) {
    base.AddRow(S_Menu::DeleteAll());
    base.AddRow("-");
    base.AddRow(S_Menu::SelAll());
  }
  return true;
}

bool DownloadWindow::CookieListBox_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen) {
  const std::string& t = chosen.Text();
  if (t == S_Menu::SelectionItemDelete())
    ListRows::RemoveSelected(list);
  else if (t == S_Menu::DeleteAll())
    list.DeleteAllRows();
  else if (t == S_Menu::SelAll())
    ListRows::SelectAll(list);
  return true;
}

void DownloadWindow::CookiePushButton1_Action(pf::PushButton&) {
  MP_CookieReload();
}

void DownloadWindow::CookiePushButton2_Action(pf::PushButton&) {
  CookieListBox->AddRow(std::vector<std::string>{"New URL", "New Cookie"});
}

void DownloadWindow::CookiePushButton3_Action(pf::PushButton&) {
  MP_CookieCustomise();
}

void DownloadWindow::CookiePushButton4_Action(pf::PushButton&) {
  // An empty result means no row was removed, so the button then clears the whole list. The jar
  // keeps its entries until they are saved.
  if (ListRows::RemoveSelected(*CookieListBox).empty()) CookieListBox->DeleteAllRows();
}
