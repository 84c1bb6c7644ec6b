// The filter-set manager of page 2: the working list p_FilterSet, its three choosers (page 2
// and the two of page 3), and the register, change-save and delete buttons, each of which
// rewrites "FilterPref" at once.

#include <iterator>

#include "platform/core/MsgBox.h"
#include "platform/text/Numbers.h"
#include "prefswindow/FilterSetRecord.h"
#include "prefswindow/Kankyou.h"
#include "prefswindow/ListFile.h"

namespace {

// The built-in extension lists of the preset chooser, by row (row 0 is its title).
constexpr const char* kExtensionPresets[] = {"",
                                             "html,htm,cgi,php",
                                             "jpg,jpeg,gif,png,pic,pict,bmp,tif,tiff",
                                             "sit,hqx,sea,bin,zip,rar,tar,tgz,gz,taz,lzh,dmg,img",
                                             "mp3,wav,mid,midi,aif,aiff,mod,wma,ram",
                                             "mov,avi,qt,mpg,mpeg,mp4,wmv,rm,swf",
                                             "txt,doc,rtf,pdf"};

}  // namespace

// Every set is a row, an unnamed one too, so a row index is always a set index.
void Kankyou::MP_FilterPopupMenu() {
  for (pf::PopupMenu* popup : {PopupMenu17.get(), PopupMenu23.get(), PopupMenu24.get()}) {
    popup->DeleteAllRows();
    for (const std::string& line : p_FilterSet) popup->AddRow(FilterSetRecord::Parse(line).Name());
  }
}

// After the rows were made again, each chooser gets back its set: `removed` is the index of
// a deleted set (choosers after it move up one, one on it loses its choice), -1 for none.
void Kankyou::RefillFilterChoosers(int removed) {
  int chosen[2] = {PopupMenu23->ListIndex(), PopupMenu24->ListIndex()};
  MP_FilterPopupMenu();
  pf::PopupMenu* popups[2] = {PopupMenu23.get(), PopupMenu24.get()};
  for (int k = 0; k < 2; ++k) {
    int index = chosen[k];
    if (removed >= 0 && index == removed)
      index = -1;
    else if (removed >= 0 && index > removed)
      --index;
    if (index >= popups[k]->ListCount()) index = -1;
    popups[k]->SetListIndex(index);
  }
}

bool Kankyou::MP_FilterListSave() {
  if (ListFile::Write(FilterSetRecord::kFileName, p_FilterSet)) return true;
  pf::MsgBox("フィルタセットを保存できませんでした: " + std::string(FilterSetRecord::kFileName));
  return false;
}

void Kankyou::MP_FilterSet(int index) {
  if (index < 0 || index >= static_cast<int>(p_FilterSet.size())) return;
  const FilterSetRecord r = FilterSetRecord::Parse(p_FilterSet[static_cast<size_t>(index)]);
  const auto& f = r.fields;
  EditField4->SetText(f[0]);
  if (f[1] == "0") RadioButton13->SetValue(true);
  if (f[1] == "1") RadioButton14->SetValue(true);
  if (f[1] == "2") RadioButton15->SetValue(true);
  allEditfield12->SetText(f[2]);
  if (f[3] == "0" || f[3] == "1") CheckBox53->SetValue(f[3] == "1");
  allEditfield1->SetText(f[4]);
  if (f[5] == "0" || f[5] == "1") CheckBox54->SetValue(f[5] == "1");
  allEditfield11->SetText(f[6]);
  const double include = pf::Val(f[7]), exclude = pf::Val(f[8]);
  if (include == 0 || include == 1) CheckBox70->SetValue(include == 1);
  if (exclude == 0 || exclude == 1) CheckBox69->SetValue(exclude == 1);
  const int combination = pf::ValInt32(f[9]);
  PopupMenu22->SetListIndex(combination >= 0 && combination < PopupMenu22->ListCount() ? combination
                                                                                       : 0);
  PushButton13->SetEnabled(false);
}

std::string Kankyou::FilterRecordFromPage() {
  FilterSetRecord r;
  r.fields = {EditField4->Text(),
              RadioButton13->Value()   ? "0"
              : RadioButton14->Value() ? "1"
                                       : "2",
              allEditfield12->Text(),
              CheckBox53->Value() ? "1" : "0",
              allEditfield1->Text(),
              CheckBox54->Value() ? "1" : "0",
              allEditfield11->Text(),
              CheckBox70->Value() ? "1" : "0",
              CheckBox69->Value() ? "1" : "0",
              pf::Str(PopupMenu22->ListIndex() < 0 ? 0 : PopupMenu22->ListIndex())};
  return r.Compose();
}

void Kankyou::PopupMenu17_Change(pf::PopupMenu& popup) {
  if (popup.ListIndex() < 0) return;
  MP_FilterSet(popup.ListIndex());
  PushButton10->SetEnabled(false);
}

// "登録": the page as a new last set.
void Kankyou::PushButton10_Action(pf::PushButton&) {
  if (EditField4->Text().empty()) return;
  p_FilterSet.push_back(FilterRecordFromPage());
  RefillFilterChoosers(-1);
  PopupMenu17->SetListIndex(static_cast<int>(p_FilterSet.size()) - 1);
  if (!MP_FilterListSave()) return;
  PushButton10->SetEnabled(false);
  pf::MsgBox(EditField4->Text() + "を登録しました");
}

// "削除": the chosen set goes; the page shows the new last set.
void Kankyou::PushButton12_Action(pf::PushButton&) {
  const int index = PopupMenu17->ListIndex();
  if (index < 0 || index >= static_cast<int>(p_FilterSet.size())) return;
  const std::string name = PopupMenu17->Text();
  p_FilterSet.erase(p_FilterSet.begin() + index);
  RefillFilterChoosers(index);
  MP_FilterSet(static_cast<int>(p_FilterSet.size()) - 1);
  PopupMenu17->SetListIndex(static_cast<int>(p_FilterSet.size()) - 1);
  if (!MP_FilterListSave()) return;
  pf::MsgBox(name + "を削除しました");
}

// "変更保存": the page replaces the chosen set.
void Kankyou::PushButton13_Action(pf::PushButton&) {
  const int index = PopupMenu17->ListIndex();
  if (EditField4->Text().empty() || index < 0 || index >= static_cast<int>(p_FilterSet.size()))
    return;
  p_FilterSet[static_cast<size_t>(index)] = FilterRecordFromPage();
  RefillFilterChoosers(-1);
  PopupMenu17->SetListIndex(index);
  if (!MP_FilterListSave()) return;
  pf::MsgBox(EditField4->Text() + "を変更保存しました");
  PushButton10->SetEnabled(false);
  PushButton13->SetEnabled(false);
}

void Kankyou::EditField4_TextChange(allEditfield&) {
  PushButton10->SetEnabled(true);
  PushButton13->SetEnabled(true);
}

void Kankyou::FilterPage_Changed(pf::Control&) {
  PushButton13->SetEnabled(true);
}

void Kankyou::PopupMenu21_Change(pf::PopupMenu& popup) {
  const int row = popup.ListIndex();
  if (row > 0 && row < static_cast<int>(std::size(kExtensionPresets)))
    allEditfield12->SetText(kExtensionPresets[row]);
}

void Kankyou::CheckBox53_Action(pf::CheckBox& box) {
  PushButton13->SetEnabled(true);
  CheckBox70->SetEnabled(box.Value());
}
void Kankyou::CheckBox54_Action(pf::CheckBox& box) {
  PushButton13->SetEnabled(true);
  CheckBox69->SetEnabled(box.Value());
}
