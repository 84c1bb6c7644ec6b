// What reaches the window from outside its lists: drops of text and files (URL lists and
// hash lists), the window's paste menu, and the hash-list import.

#include <cstdint>
#include <memory>

#include "app/IntakeRefusals.h"
#include "app/S_Menu.h"
#include "app/TextConversion.h"
#include "app/URLBatch.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/HashList.h"
#include "downloadwindow/ItemStore.h"
#include "platform/core/MsgBox.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"

namespace {

// A dropped or chosen list larger than this is not read (it would be held whole).
constexpr int64_t kListFileLimit = int64_t{64} << 20;

bool ReadListFile(const pf::FolderItem& file, std::string& text) {
  if (!file.Exists() || file.Directory() || file.Length() > kListFileLimit) return false;
  auto in = pf::TextInputStream::Open(file);
  if (!in) return false;
  text = in->ReadAll();
  in->Close();
  return true;
}

}  // namespace

void DownloadWindow::Event_DropObject(pf::DragItem& item, int) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  // A URL of the drop may close the window (background mode).
  pf::Ref<DownloadWindow> keep = Self();
  if (!p_DragCheck && item.TextAvailable()) MP_ReadDownloadList(item.Text(), "", false);
  // Every dropped file is read.
  for (const std::string& path : item.FolderItems()) {
    if (!IsOpen()) return;
    std::string text;
    if (!ReadListFile(pf::FolderItem(path), text)) continue;
    if (MP_HashListApply(text)) continue;
    MP_URLListFileRead(text);
  }
}

void DownloadWindow::MP_URLListFileRead(const std::string& text) {
  for (const std::string& line : URLBatch::Lines(text)) {
    if (!IsOpen() || !ListBox1.Exists()) return;
    MP_ReadDownloadList(line, "", false);
  }
}

bool DownloadWindow::MP_HashListApply(const std::string& fileText) {
  const HashList::Recognised list = HashList::Recognise(fileText);
  if (list.kind == HashList::Kind::None) return false;
  if (!list.separator.empty())
    MP_CRCListRead(list.listText, list.separator, list.kind == HashList::Kind::DigestFirst);
  return true;
}

void DownloadWindow::MP_CRCListRead(const std::string& listText, const std::string& separator,
                                    bool hashFirst) {
  // The rows it looks at are those of the list as it will be.
  if (MP_AfterListRead([this, listText, separator, hashFirst] {
        MP_CRCListRead(listText, separator, hashFirst);
      }))
    return;
  if (p_Run.Runs()) {
    pf::MsgBox("ダウンロード中は読込めません");
    return;
  }
  const int rows = ListBox1->ListCount();
  const std::string currentURL =
      p_ListInfo->Lookup(ItemStore::Key(p_StageIndex, 0), std::string("\x01"));
  for (const HashList::Entry& e : HashList::Entries(listText, separator, hashFirst)) {
    if (currentURL != "\x01" && pf::TextEq(HashList::LastField(currentURL), e.name))
      p_ListInfo->Value(ItemStore::Key(p_StageIndex, 17), e.hash);
    for (int r = 0; r < rows && r < ListBox1->ListCount(); ++r) {
      const std::string key = ListBox1->Cell(r, 1);
      // The record's URL: the row may show it without user:password@.
      const std::string url = p_ListInfo->Lookup(ItemStore::Key(key, 0), ListBox1->Cell(r, 0));
      if (pf::TextEq(HashList::LastField(url), e.name)) {
        p_ListInfo->Value(ItemStore::Key(key, 17), e.hash);
        break;
      }
    }
  }
  pf::MsgBox("CRC/MD5リスト読込完了");
}

bool DownloadWindow::_menu_CRCListRead_Action() {
  const std::string path = pf::GetOpenFile({{"crc/text", {"crc", "md5"}}}, "CRCリスト読込", this);
  if (path.empty()) return false;
  std::string text;
  if (ReadListFile(pf::FolderItem(path), text)) MP_HashListApply(text);
  return false;
}

bool DownloadWindow::Event_ConstructContextualMenu(pf::MenuItem& base, int, int) {
  if (pf::ClipboardHasText()) {
    base.AddRow(S_Menu::Paste());
    base.AddRow(S_Menu::PasteURLTranslation());
  }
  return true;
}

bool DownloadWindow::Event_ContextualMenuAction(pf::MenuItem& chosen) {
  myglobal::IntakeRefusals refusals(myglobal::IntakeRefusals::Source::User);  // the user's act
  const std::string& t = chosen.Text();
  const bool paste = t == S_Menu::Paste(), translate = t == S_Menu::PasteURLTranslation();
  if ((paste || translate) && pf::ClipboardHasText())
    MP_ReadDownloadList(myglobal::MG_textcon(pf::ClipboardText()), "", translate);
  return true;
}
