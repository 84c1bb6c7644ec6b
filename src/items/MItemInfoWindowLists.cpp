// The sheet's choosers: the proxy, referer, authorization and download-folder lists read
// from the preference folder each time a sheet opens, the user-agent presets, the folder
// dialog and the two index popups, and the rule that ticks "POSTで送信".

#include "app/EditCMenu.h"
#include "app/myNTFCF.h"
#include "app/myglobal.h"
#include "items/MItemInfoWindow.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "prefs/PreferenceFolder.h"

namespace {

// The lines of a list file of the preference folder that hold at least one byte, in file
// order (CR, LF or CR LF ends a line); none when the file is missing or unreadable.
std::vector<std::string> ListLines(const char* fileName) {
  std::vector<std::string> lines;
  pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
  if (!folder) return lines;
  auto stream = pf::BinaryStream::Open(folder.Child(fileName));
  if (!stream) return lines;
  const std::string text = stream->ReadAll();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// A script's name: its text before the first ";" without the first byte.
std::string ScriptName(const std::string& script) {
  const std::string head = script.substr(0, script.find(';'));
  return head.empty() ? head : head.substr(1);
}

constexpr const char* kUserAgents[] = {
    "Mozilla/4.0 (compatible; MSIE 5.23; Mac_PowerPC)",
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows 98)",
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)",
    ("Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_6_2; ja-jp) AppleWebKit/531.21.8 (KHTML, "
     "like Gecko) Version/4.0.4 Safari/531.21.10"),
    "Quorvin",
};

}  // namespace

void MItemInfoWindow::MP_ProxyRead() {
  PopupMenu3->DeleteAllRows();
  PopupMenu3->AddRow("ランダム");
  for (const auto& line : ListLines("ProxyList")) PopupMenu3->AddRow(line);
}

void MItemInfoWindow::MP_RefererRead() {
  PopupMenu5->DeleteAllRows();
  PopupMenu5->AddRow("Server");
  PopupMenu5->AddRow("index.html");
  PopupMenu5->AddRow("UserEdit");
  for (const auto& line : ListLines("RefererList")) PopupMenu5->AddRow(line);
  for (const auto& script : myglobal::Pref.ScriptReferer) PopupMenu5->AddRow(ScriptName(script));
}

void MItemInfoWindow::MP_AuthorizationListRead() {
  PopupMenu7->DeleteAllRows();
  for (const auto& line : ListLines("AuthorizationList")) {
    PopupMenu7->AddRow(myNTFCF::MG_nthField(line, "\t", 1));
    p_Authorization.push_back(line);
  }
}

void MItemInfoWindow::MP_DLfolderRead() {
  PopupMenu4->DeleteAllRows();
  for (const auto& line : ListLines("DownloadFolderList")) PopupMenu4->AddRow(line);
  for (const auto& script : myglobal::Pref.ScriptDLFolder) PopupMenu6->AddRow(ScriptName(script));
}

void MItemInfoWindow::PopupMenu2_Open(pf::PopupMenu& menu) {
  menu.DeleteAllRows();
  for (const char* agent : kUserAgents) menu.AddRow(agent);
}

void MItemInfoWindow::PopupMenu2_Change(pf::PopupMenu& menu) {
  if (menu.ListIndex() >= 0) EditField3->SetText(menu.Text());
}

void MItemInfoWindow::PopupMenu3_Change(pf::PopupMenu& menu) {
  if (menu.ListIndex() >= 0) EditField2->SetText(menu.Text());
}

void MItemInfoWindow::PopupMenu5_Change(pf::PopupMenu& menu) {
  if (menu.ListIndex() >= 0) EditField6->SetText(menu.Text());
}

void MItemInfoWindow::PopupMenu7_Change(pf::PopupMenu& menu) {
  if (menu.ListIndex() < 0) return;
  const std::string site = menu.Text();
  // Every entry is looked at: the last one of the site wins.
  for (const auto& entry : p_Authorization) {
    if (!pf::TextEq(site, myNTFCF::MG_nthField(entry, "\t", 1))) continue;
    allEditfield1->SetText(myNTFCF::MG_nthField(entry, "\t", 2));
    allEditfield2->SetText(myNTFCF::MG_nthField(entry, "\t", 3));
  }
}

void MItemInfoWindow::PushButton3_Action(pf::PushButton&) {
  const std::string path = pf::SelectFolder("", "", p_DownloadFolder, this);
  if (path.empty()) return;
  p_DownloadFolder = path;
  StaticText6->SetText("場所:" + path);
  PopupMenu4->AddRow(path);
}

void MItemInfoWindow::PopupMenu4_Change(pf::PopupMenu& menu) {
  if (menu.ListIndex() < 0) return;
  StaticText6->SetText("場所:" + menu.Text());
  p_DownloadFolder = menu.Text();
}

void MItemInfoWindow::PopupMenu6_Change(pf::PopupMenu& menu) {
  p_DirectoryDownload = pf::Str(menu.ListIndex());
}

void MItemInfoWindow::PopupMenu1_Change(pf::PopupMenu& menu) {
  p_SameFileName = pf::Str(menu.ListIndex());
}

void MItemInfoWindow::CheckBox8_Action(pf::CheckBox& box) {
  // A box the user toggles ends the mixed state: its state is then stored for every item.
  p_RedirectCheck = box.Value() ? "1" : "0";
}

void MItemInfoWindow::allEditfield9_TextChange(pf::TextField& field) {
  CheckBox1->SetValue(!field.Text().empty());
}

bool MItemInfoWindow::EditField_MouseDown(allEditfield& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}
