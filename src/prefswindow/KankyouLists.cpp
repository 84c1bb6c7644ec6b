// The list editors: saved download folders, proxies, user referers and the authorization
// list. Their rows are working copies while the window is open; OK writes them back.

#include "app/App.h"
#include "http/CustomHeader.h"
#include "prefs/AuthorizationList.h"
#include "prefs/Pref.h"
#include "prefswindow/HeaderWindow.h"
#include "prefswindow/Kankyou.h"
#include "prefswindow/ListFile.h"
#include "scripts/ScriptLoader.h"

namespace {

// A fixed text, so the shown column looks the same whatever the length of the password.
constexpr const char* kBullets = "••••••••";

// What typed text may hold before it goes into a one-line list entry: no line breaks, and in
// the TAB-separated authorization entries no TAB either.
std::string Clean(const std::string& text, bool dropTab) {
  // With dropTab, "a", TAB, "b", CR, LF becomes "ab"; without it the TAB stays and just the line
  // break goes.
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n' && !(dropTab && c == '\t')) out += c;
  return out;
}

// Copies the rows from index `from` to the end. A start past the last row gives an empty list.
std::vector<std::string> Rows(const pf::PopupMenu& popup, int from) {
  std::vector<std::string> rows;
  for (int k = from; k < popup.ListCount(); ++k) rows.push_back(popup.List(k));
  return rows;
}

}  // namespace

bool Kankyou::MP_DLfolderWrite() {
  return ListFile::Write(kDownloadFolderListName, Rows(*PopupMenu3, 0));
}

// The fixed first row shifts the file by one: its first proxy is row 1. ProxyListNo counts popup
// rows, so 0 means the random choice and 1 the first proxy of the file.
void Kankyou::MP_ProxyRead() {
  PopupMenu4->DeleteAllRows();
  PopupMenu4->AddRow("ランダム");
  for (const std::string& line : ListFile::Read(kProxyListName)) PopupMenu4->AddRow(line);
}
bool Kankyou::MP_ProxyWrite() {
  return ListFile::Write(kProxyListName, Rows(*PopupMenu4, 1));  // row 0 is "ランダム"
}

// No fixed row here, so row indices and positions in the file's list agree, and RefererListNo can
// be used directly.
void Kankyou::MP_RefererRead() {
  PopupMenu5->DeleteAllRows();
  for (const std::string& line : ListFile::Read(kRefererListName)) PopupMenu5->AddRow(line);
}
bool Kankyou::MP_RefererWrite() {
  return ListFile::Write(kRefererListName, Rows(*PopupMenu5, 0));
}

void Kankyou::MP_AuthorizationListRead() {
  ListBox1->DeleteAllRows();
  for (const std::string& entry : myglobal::Pref.AuthorizationList) {
    if (entry.empty()) continue;
    // Three empty cells to begin with, so an entry with fewer fields still makes a full row, with
    // the missing ones empty.
    std::vector<std::string> cells(3);
    size_t start = 0;
    for (int k = 0; k < 3; ++k) {
      const size_t tab = entry.find('\t', start);
      // For "a", TAB, "b", TAB, "c" the TABs are at 1 and 3, which gives "a", "b" and then the
      // rest, "c". A TAB at the very end leaves start equal to the size, where substr still works
      // and returns an empty text. Anything after a third TAB is dropped.
      cells[k] = entry.substr(start, tab == std::string::npos ? tab : tab - start);
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    AddAuthorizationRow(cells[0], cells[1], cells[2]);
  }
}

bool Kankyou::MP_AuthorizationListWrite() {
  std::vector<std::string>& list = myglobal::Pref.AuthorizationList;
  // The settings list is rebuilt before the write, so it already holds the new rows even when this
  // returns false.
  list.clear();
  // The password is taken from column 3, since column 2 would save the bullets. Joining with plain
  // TABs works because AddAuthorizationRow removed them from each cell.
  for (int row = 0; row < ListBox1->ListCount(); ++row)
    list.push_back(ListBox1->Cell(row, 0) + "\t" + ListBox1->Cell(row, 1) + "\t" +
                   ListBox1->Cell(row, 3));
  return prefs::MP_AuthorizationListWrite(myglobal::Pref);
}

// The password is kept in the hidden column; the shown column has bullets only.
void Kankyou::AddAuthorizationRow(const std::string& url, const std::string& id,
                                  const std::string& password) {
  ListBox1->AddRow(
      std::vector<std::string>{Clean(url, true), Clean(id, true), kBullets, Clean(password, true)});
}

void Kankyou::MP_CustomHeaderSetup() {
  std::vector<std::string> sets;
  myglobal::MG_CustomHeaderRead(sets);
  prefa& pref = myglobal::Pref;
  // An index that no longer fits is corrected in the settings record itself, not just in the
  // popup: with 3 sets, a stored 5 becomes 0.
  if (pref.CustomHeaderSelect < 0 || pref.CustomHeaderSelect >= static_cast<int>(sets.size()))
    pref.CustomHeaderSelect = 0;
  PopupMenu18->DeleteAllRows();
  // Every set is a row, an unnamed one too, so a row index is always a set index.
  for (const std::string& set : sets) PopupMenu18->AddRow(set.substr(0, set.find('\x01')));
  // With no sets at all the index is 0 and the row count is 0 too, so no row is chosen.
  PopupMenu18->SetListIndex(
      pref.CustomHeaderSelect < PopupMenu18->ListCount() ? pref.CustomHeaderSelect : -1);
}

// ---- Proxy (page 5) -----------------------------------------------------------------------

void Kankyou::PushButton4_Action(pf::PushButton&) {
  const std::string text = EditField6->Text();
  if (text.empty()) return;
  size_t start = 0;
  // Several proxies can be pasted at once, one per line. For "a", CR, LF, "b" the first pass adds
  // "a", the second finds nothing between CR and LF and skips it, and the third adds "b" and moves
  // start past the size, which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) PopupMenu4->AddRow(text.substr(start, end - start));
    start = end + 1;
  }
  EditField6->SetText("");
}
void Kankyou::PushButton6_Action(pf::PushButton&) {
  // Row 0 is the random choice and must stay, since MP_ProxyWrite skips the first row as not being
  // a proxy. The test also covers -1, no row chosen.
  if (PopupMenu4->ListIndex() > 0) PopupMenu4->RemoveRow(PopupMenu4->ListIndex());
}

// ---- User referer (page 5) ----------------------------------------------------------------

void Kankyou::PushButton5_Action(pf::PushButton&) {
  const std::string text = Clean(EditField7->Text(), false);
  if (text.empty()) return;
  const bool first = PopupMenu5->ListCount() == 0;
  PopupMenu5->AddRow(text);
  // The first referer is chosen at once, so the user mode has a text to show; later ones leave the
  // current choice alone.
  if (first) PopupMenu5->SetListIndex(0);
  EditField7->SetText("");
}
void Kankyou::PushButton7_Action(pf::PushButton&) {
  if (PopupMenu5->ListCount() > 0 && PopupMenu5->ListIndex() >= 0)
    PopupMenu5->RemoveRow(PopupMenu5->ListIndex());
}

// ---- Authorization (page 4) ---------------------------------------------------------------

void Kankyou::PushButton8_Action(pf::PushButton&) {
  if (allEditfield4->Text().empty() || allEditfield3->Text().empty()) return;
  AddAuthorizationRow(allEditfield4->Text(), allEditfield2->Text(), allEditfield3->Text());
  allEditfield4->SetText("");
  allEditfield2->SetText("");
  allEditfield3->SetText("");
}
void Kankyou::PushButton9_Action(pf::PushButton&) {
  if (ListBox1->ListIndex() >= 0) ListBox1->RemoveRow(ListBox1->ListIndex());
}

// ---- Header sets and scripts --------------------------------------------------------------

void Kankyou::PushButton11_Action(pf::PushButton&) {
  HeaderWindow::Shared()->Show();
}

void Kankyou::PushButton15_Action(pf::PushButton&) {
  // Passes the application's option table, not this window's member of the same name, so the edits
  // made here are untouched. Without an App that step is skipped, but the list is still rebuilt.
  if (App* app = App::Get())
    ScriptLoader::MP_ScriptReadURLTranslation(app->p_URLTranslationOption, myglobal::Pref);
  MP_TranslationList();
}
