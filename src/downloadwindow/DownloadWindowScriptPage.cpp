// The script page: the URL-translation switches, the script list and the option panel of the
// clicked script. Every option change is saved at once and the application reloads its
// scripts with it.

#include <memory>

#include "app/App.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ScriptOptionPanel.h"
#include "downloadwindow/ScriptWindow.h"
#include "scripts/ScriptList.h"
#include "scripts/ScriptLoader.h"

ScriptOptionPanel::Members DownloadWindow::ScriptOptionMembers() {
  return {[this](int i) -> pf::PopupMenu& { return PopupMenuOption(i); },
          [this](int i) -> pf::Label& { return StaticTextOption(i); },
          [this](int i) -> pf::CheckBox& { return CheckBoxOption(i); },
          [this](int i) -> pf::TextField& { return EditFieldOption(i); }};
}

void DownloadWindow::PagePanel1_Change(pf::PagePanel& panel) {
  if (panel.Value() != 1) return;
  const prefa& pref = myglobal::Pref;
  p_ScriptProtect = true;
  p_URLTranslationOption = std::make_shared<pf::DictionaryOf<std::string>>();
  p_ScriptOptionEdits = ScriptOptionFile::Edits();
  MP_ScriptURLTranslationPrefRead();
  MP_ScriptReadURLTranslation();
  ScriptCheckBox2->SetValue(pref.URLTranslation == 1);
  ScriptCheckBox1->SetValue(pref.URLTranslationTiming == 1);
  ScriptCheckBox3->SetValue(pref.Debug == 1);
  MP_ScriptPageEnable();  // whether or not setting the box ran its action
  p_ScriptProtect = false;
}

void DownloadWindow::MP_ScriptPageEnable() {
  const bool on = ScriptCheckBox2->Value();
  ScriptCheckBox1->SetEnabled(on);
  ScriptCheckBox3->SetEnabled(on);
  ScriptListBox1->SetEnabled(on);
  ScriptPushButton1->SetEnabled(on);
  Placard1->SetEnabled(on);
}

void DownloadWindow::ScriptCheckBox2_Action(pf::CheckBox&) {
  MP_ScriptPageEnable();
  MP_Settei1();
}

void DownloadWindow::ScriptCheckBox1_Action(pf::CheckBox&) {
  MP_Settei1();
}

void DownloadWindow::ScriptCheckBox3_Action(pf::CheckBox&) {
  MP_Settei1();
}

void DownloadWindow::ScriptPushButton1_Action(pf::PushButton&) {
  if (App* app = App::Get()) {
    ScriptLoader::MP_ScriptReadURLTranslation(app->p_URLTranslationOption, myglobal::Pref);
  }
  MP_ScriptReadURLTranslation();
}

bool DownloadWindow::ScriptListBox1_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row,
                                                        int) {
  if (row % 2 == 1) {
    g.SetForeColor(pf::ListBox::kStripeColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}

bool DownloadWindow::ScriptListBox1_CellClick(pf::ListBox& list, int row, int, int, int) {
  MP_ScriptPanelBuild(list, row);
  return false;
}

// A selection moved by the keys builds the panel too, so the values shown always belong to
// the selected script and are never stored under another script's name.
void DownloadWindow::ScriptListBox1_Change(pf::ListBox& list) {
  const int row = list.ListIndex();
  if (row >= 0 && list.Cell(row, 3) != p_ScriptPanelFile) MP_ScriptPanelBuild(list, row);
}

void DownloadWindow::MP_ScriptPanelBuild(pf::ListBox& list, int row) {
  if (row < 0 || row >= list.ListCount()) return;
  ScriptStaticText->SetText(list.Cell(row, 1));
  p_ScriptPanelFile = list.Cell(row, 3);
  const ScriptOptionFile::Options none;
  ScriptOptionPanel::Build(ScriptOptionMembers(), Placard1->Left(), Placard1->Top(),
                           p_ScriptPanelFile, list.Cell(row, 2),
                           p_URLTranslationOption ? *p_URLTranslationOption : none);
}

void DownloadWindow::PopupMenuOption_Change(pf::PopupMenu& popup) {
  if (!popup.Enabled()) return;
  MP_ScriptURLTranslationOptionSet(popup);
  MP_Settei2();
}

void DownloadWindow::EditFieldOption_TextChange(pf::TextField& field) {
  if (!field.Enabled()) return;
  MP_ScriptURLTranslationOptionSet(field);
  MP_Settei2();
}

void DownloadWindow::CheckBoxOption_Action(pf::CheckBox& box) {
  if (!box.Enabled()) return;
  MP_ScriptURLTranslationOptionSet(box);
  MP_Settei2();
}

void DownloadWindow::MP_Settei1() {
  if (p_ScriptProtect) return;
  prefa& pref = myglobal::Pref;
  pref.URLTranslation = ScriptCheckBox2->Value() ? 1 : 0;
  pref.URLTranslationTiming = ScriptCheckBox1->Value() ? 1 : 0;
  pref.Debug = ScriptCheckBox3->Value() ? 1 : 0;
}

void DownloadWindow::MP_Settei2() {
  MP_ScriptURLTranslationPrefWrite();
  ScriptLoader::ReloadURLTranslation();
}

void DownloadWindow::MP_ScriptReadURLTranslation() {
  ScriptListBox1->DeleteAllRows();
  for (const ScriptListRow& r : ListURLTranslationScripts()) {
    ScriptListBox1->AddRow(std::vector<std::string>{r.name, r.description, r.spec, r.file, ""});
  }
  ScriptListBox1->SetListIndex(-1);
}

void DownloadWindow::MP_ScriptURLTranslationOptionSet(const pf::Control& changed) {
  const int row = ScriptListBox1->ListIndex();
  if (row < 0 || !p_URLTranslationOption) return;
  const std::string file = ScriptListBox1->Cell(row, 3);
  if (file != p_ScriptPanelFile) return;  // the panel shows another script
  ScriptOptionPanel::Store(ScriptOptionMembers(), file, changed, *p_URLTranslationOption,
                           p_ScriptOptionEdits);
}

void DownloadWindow::MP_ScriptURLTranslationPrefRead() {
  if (!p_URLTranslationOption)
    p_URLTranslationOption = std::make_shared<ScriptOptionFile::Options>();
  ScriptOptionFile::ReadInto(*p_URLTranslationOption);
}

// Another window may have saved since this page was read: only this window's own edits are
// laid over the file as it is now.
void DownloadWindow::MP_ScriptURLTranslationPrefWrite() {
  if (!p_URLTranslationOption) return;
  ScriptOptionFile::WriteOver(*p_URLTranslationOption, p_ScriptOptionEdits);
}

// A toggle: the second call closes the window the first opened. A window its user closed is
// only forgotten by the next call (closing it again does nothing).
void DownloadWindow::MP_ScriptPanelOpen() {
  if (p_ScriptWindow) {
    p_ScriptWindow->TryClose(false);  // its close request keeps its place; never refused
    p_ScriptWindow = pf::Ref<pf::Window>();
    return;
  }
  pf::Ref<ScriptWindow> w = pf::NewWindow<ScriptWindow>();
  const prefa& pref = myglobal::Pref;
  if (pref.ScriptWindowWidth > 0) {
    w->SetWidth(pref.ScriptWindowWidth);
    w->SetHeight(pref.ScriptWindowHeight);
    w->SetLeft(pref.ScriptWindowLeft);
    w->SetTop(pref.ScriptWindowTop);
  }
  w->Show();  // in front of this window
  p_ScriptWindow = w;
}

bool DownloadWindow::_menu_ScriptWindow_Action() {
  MP_ScriptPanelOpen();
  return true;
}
