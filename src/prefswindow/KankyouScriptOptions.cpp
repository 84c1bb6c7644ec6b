// The URL-translation script list of page 7 and its option panel, the same panel the
// download window and the script window drive. Edits stay in p_URLTranslationOption until
// OK, which lays only what this window stored over the file as it is then: options another
// window saved while this one was open survive.

#include "downloadwindow/ScriptOptionPanel.h"
#include "prefswindow/Kankyou.h"
#include "scripts/ScriptList.h"

ScriptOptionPanel::Members Kankyou::ScriptOptionMembers() {
  return {[this](int i) -> pf::PopupMenu& { return PopupMenuOption(i); },
          [this](int i) -> pf::Label& { return StaticTextOption(i); },
          [this](int i) -> pf::CheckBox& { return CheckBoxOption(i); },
          [this](int i) -> pf::TextField& { return EditFieldOption(i); }};
}

// One row per ".usc" file of the URL-translation folder: name, description, declaration,
// file name.
void Kankyou::MP_TranslationList() {
  ListBox2->DeleteAllRows();
  for (const ScriptListRow& r : ListURLTranslationScripts()) {
    ListBox2->AddRow(std::vector<std::string>{r.name, r.description, r.spec, r.file, ""});
  }
}

bool Kankyou::ListBox2_CellClick(pf::ListBox& list, int row, int, int, int) {
  MP_ScriptPanelBuild(list, row);
  return false;
}

// A selection moved by the keys builds the panel too, so the values shown always belong to
// the selected script and are never stored under another script's name.
void Kankyou::ListBox2_Change(pf::ListBox& list) {
  const int row = list.ListIndex();
  if (row >= 0 && list.Cell(row, 3) != p_ScriptPanelFile) MP_ScriptPanelBuild(list, row);
}

void Kankyou::MP_ScriptPanelBuild(pf::ListBox& list, int row) {
  if (row < 0 || row >= list.ListCount()) return;
  StaticText25->SetText(list.Cell(row, 1));
  p_ScriptPanelFile = list.Cell(row, 3);
  ScriptOptionPanel::Build(ScriptOptionMembers(), Placard1->Left(), Placard1->Top(),
                           p_ScriptPanelFile, list.Cell(row, 2), p_URLTranslationOption);
}

void Kankyou::PopupMenuOption_Change(pf::PopupMenu& popup) {
  if (popup.Enabled()) MP_ScriptURLTranslationOptionSet(popup);
}
void Kankyou::CheckBoxOption_Action(pf::CheckBox& box) {
  if (box.Enabled()) MP_ScriptURLTranslationOptionSet(box);
}
void Kankyou::EditFieldOption_TextChange(pf::TextField& field) {
  if (field.Enabled()) MP_ScriptURLTranslationOptionSet(field);
}

void Kankyou::MP_ScriptURLTranslationOptionSet(const pf::Control& changed) {
  const int row = ListBox2->ListIndex();
  if (row < 0) return;
  const std::string file = ListBox2->Cell(row, 3);
  if (file != p_ScriptPanelFile) return;  // the panel shows another script
  ScriptOptionPanel::Store(ScriptOptionMembers(), file, changed, p_URLTranslationOption,
                           p_ScriptOptionEdits);
}

void Kankyou::MP_ScriptURLTranslationPrefRead() {
  ScriptOptionFile::ReadInto(p_URLTranslationOption);
}

bool Kankyou::MP_ScriptURLTranslationPrefWrite() {
  return ScriptOptionFile::WriteOver(p_URLTranslationOption, p_ScriptOptionEdits);
}
