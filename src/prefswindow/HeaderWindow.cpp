// The header window's behaviour: showing a set, the change mark, and the register, save,
// delete, defaults and close buttons. Every change of the list is written at once.

#include "prefswindow/HeaderWindow.h"

#include "http/CustomHeader.h"
#include "platform/core/MsgBox.h"
#include "prefs/Pref.h"
#include "prefswindow/HeaderSetRecord.h"
#include "prefswindow/Kankyou.h"

namespace {

constexpr const char* kDefaultLines[5] = {"Accept: */*", "Accept-Language: ja,en-us",
                                          "Accept-Encoding: gzip,deflate",
                                          "Accept-Charset: ISO-8859-1,utf-8", "Pragma: no-cache"};

std::string CrLfToCr(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

}  // namespace

void HeaderWindow::Event_Open() {
  myglobal::MG_CustomHeaderRead(p_CustomHeader);
  MP_CustomHeaderSetup();
}

void HeaderWindow::MP_CustomHeaderSetup() {
  const int select = myglobal::Pref.CustomHeaderSelect;
  if (select < 0 || select >= static_cast<int>(p_CustomHeader.size())) return;
  MP_ListUpdate(select);
}

// Every set is a row, an unnamed one too, so row k is always set k.
void HeaderWindow::MP_ListUpdate(int index) {
  PopupMenu1->DeleteAllRows();
  if (p_CustomHeader.empty()) return;
  for (const std::string& set : p_CustomHeader) PopupMenu1->AddRow(HeaderSetRecord::Field(set, 1));
  PopupMenu1->SetListIndex(index);
}

void HeaderWindow::PopupMenu1_Change(pf::PopupMenu& popup) {
  MP_ListSelect(popup.ListIndex());
  MP_TextChange(false);
}

void HeaderWindow::MP_ListSelect(int index) {
  if (index < 0 || index >= static_cast<int>(p_CustomHeader.size())) return;
  const std::string& r = p_CustomHeader[static_cast<size_t>(index)];
  EditField3->SetText(HeaderSetRecord::Field(r, 1));
  for (int j = 0; j < 7; ++j) CheckBox1(j).SetValue(HeaderSetRecord::Field(r, 2 + 2 * j) == "1");
  for (int j = 0; j < 7; ++j) EditField2(j).SetText(HeaderSetRecord::Field(r, 3 + 2 * j));
  CheckBox2->SetValue(HeaderSetRecord::Field(r, 16) == "1");
  EditField1->SetText(CrLfToCr(HeaderSetRecord::Field(r, 17)));
}

void HeaderWindow::MP_TextChange(bool changed) {
  if (PopupMenu1->ListIndex() == 0) return;  // the default set is only ever registered anew
  p_TextChangeCheck = changed;
  PushButton2->SetEnabled(changed);
}

void HeaderWindow::Edited(pf::Control&) {
  MP_TextChange(true);
}

std::string HeaderWindow::RecordFromFields() {
  std::string r = HeaderSetRecord::Clean(EditField3->Text(), false);
  for (int j = 0; j < 7; ++j) {
    r += '\x01';
    r += CheckBox1(j).Value() ? "1" : "0";
    r += '\x01';
    r += HeaderSetRecord::Clean(EditField2(j).Text(), false);
  }
  r += '\x01';
  r += CheckBox2->Value() ? "1" : "0";
  r += '\x01';
  r += HeaderSetRecord::Clean(EditField1->Text(), true);
  return r;
}

bool HeaderWindow::MP_CustomHeaderSave() {
  return HeaderSetRecord::Save(p_CustomHeader);
}

// "登録": the fields as a new last set.
void HeaderWindow::PushButton4_Action(pf::PushButton&) {
  if (PopupMenu1->ListIndex() < 0) return;
  p_CustomHeader.push_back(RecordFromFields());
  PopupMenu1->AddRow(HeaderSetRecord::Field(p_CustomHeader.back(), 1));
  if (MP_CustomHeaderSave()) {
    MP_TextChange(false);
    pf::MsgBox("登録しました");
  } else {
    pf::MsgBox("登録できませんでした");
  }
  PopupMenu1->SetListIndex(static_cast<int>(p_CustomHeader.size()) - 1);
}

// "変更保存": the fields replace the chosen set. Row 0 stays the built-in default.
void HeaderWindow::PushButton2_Action(pf::PushButton&) {
  const int index = PopupMenu1->ListIndex();
  if (index <= 0 || index >= static_cast<int>(p_CustomHeader.size())) return;
  p_CustomHeader[static_cast<size_t>(index)] = RecordFromFields();
  MP_ListUpdate(index);
  if (MP_CustomHeaderSave()) {
    MP_TextChange(false);
    pf::MsgBox("保存しました");
  } else {
    pf::MsgBox("保存できませんでした");
  }
}

// "削除": the chosen set goes (never the default set); the window shows the default set.
void HeaderWindow::PushButton3_Action(pf::PushButton&) {
  const int index = PopupMenu1->ListIndex();
  if (index <= 0 || index >= static_cast<int>(p_CustomHeader.size())) {
    pf::MsgBox("削除できません");
    return;
  }
  p_CustomHeader.erase(p_CustomHeader.begin() + index);
  PopupMenu1->RemoveRow(index);
  if (MP_CustomHeaderSave()) {
    MP_TextChange(false);
    pf::MsgBox("削除しました");
  } else {
    pf::MsgBox("削除できませんでした");
  }
  PopupMenu1->SetListIndex(0);
  MP_ListSelect(0);
}

// "デフォルト": the default lines and flags back into the fields; nothing is saved.
void HeaderWindow::PushButton5_Action(pf::PushButton&) {
  for (int j = 0; j < 7; ++j) CheckBox1(j).SetValue(j < 4);
  CheckBox2->SetValue(false);
  for (int j = 0; j < 5; ++j) EditField2(j + 2).SetText(kDefaultLines[j]);
  EditField1->SetText("");
}

// "閉じる": the preferences window lists the sets again, then this window closes.
void HeaderWindow::PushButton1_Action(pf::PushButton&) {
  if (auto prefs = KankyouBase::Shared().As<Kankyou>()) prefs->MP_CustomHeaderSetup();
  Close();
}
