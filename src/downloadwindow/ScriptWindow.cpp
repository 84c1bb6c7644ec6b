/*
 * Runs a fixed-size window that lists the URL-translation scripts and shows the options of the
 * chosen one. Opening loads the stored options and the list, and choosing a row builds the panel
 * from that row's hidden cells. An edit in the panel is stored in p_URLTranslationOption, noted in
 * edits_, written to disk and followed by a reload of the scripts. The three switches at the top
 * take a separate path, through MP_Settei1 into the shared preferences, which opens only once
 * p_OpenCheck is set.
 */
#include "downloadwindow/ScriptWindow.h"

#include <vector>

#include "app/App.h"
#include "app/myglobal.h"
#include "scripts/ScriptList.h"
#include "scripts/ScriptLoader.h"

namespace {

struct Place {
  int left, top;
};
// Out of sight, right of the window, until a script's panel moves them over the placard.
constexpr Place kPopup[5] = {{340, 44}, {340, 76}, {340, 112}, {340, 143}, {340, 175}};
constexpr Place kLabel[5] = {{478, 44}, {474, 68}, {478, 98}, {478, 129}, {478, 167}};
constexpr Place kField[5] = {{464, 213}, {464, 244}, {464, 279}, {464, 311}, {464, 338}};
constexpr Place kCheck[5] = {{340, 213}, {340, 244}, {340, 279}, {340, 311}, {340, 338}};

}  // namespace

void ScriptWindow::Layout() {
  // Least and greatest size are equal: at 298 wide the window ends before x = 340, where the
  // leftmost option members wait, so a wider frame would bring them into view.
  ApplyFrame({.title = "Script",
              .width = 298,
              .height = 351,
              .minWidth = 298,
              .minHeight = 351,
              .maxWidth = 298,
              .maxHeight = 351,
              .kind = pf::FrameKind::Document,
              .resizable = false});
}

void ScriptWindow::CreateControls() {
  using namespace pf::layout;
  using W = ScriptWindow;
  add<pf::GroupBox>("GroupBox1", {0, 0, 298, 351}, LT).caption("アドレス変換").font("Osaka", 12);
  add<pf::Label>("StaticText1", {13, 167, 273, 36}, LT)
      .parent("GroupBox1")
      .multiline()
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox1", {13, 38, 169, 20}, LT)
      .parent("GroupBox1")
      .tab(0)
      .caption("ダウンロード直前に変換")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox1_Action);
  // Only the first column has a width. The others carry each row's data out of sight: 1 the
  // description, 2 the option declaration, 3 the file, 4 nothing. BuildPanel and the storing code
  // read them by these numbers.
  add<pf::ListBox>("ListBox1", {12, 68, 274, 95}, LT)
      .parent("GroupBox1")
      .tab(1)
      .columns(5)
      .widths("*,0,0,0,0")
      .help("登録スクリプト一覧")
      .font("System", 11)
      .with([](pf::ListBox& l) { l.SetDefaultRowHeight(16); })
      .on(&pf::ListBox::CellBackgroundPaint, &W::ListBox1_CellBackgroundPaint)
      .on(&pf::ListBox::CellClick, &W::ListBox1_CellClick)
      .on(&pf::ListBox::Change, &W::ListBox1_Change);
  add<pf::CheckBox>("CheckBox2", {13, 19, 169, 20}, LT)
      .parent("GroupBox1")
      .tab(2)
      .caption("アドレス変換スクリプトを使用")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox2_Action);
  add<pf::PushButton>("PushButton1", {194, 42, 90, 18}, LT)
      .parent("GroupBox1")
      .tab(3)
      .caption("再読込")
      .font("System", 10)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  // Hidden, yet its corner is the origin of the option panel: an item declared at (10, 5) lands at
  // (17, 212). Moving the placard moves the whole panel.
  add<pf::Placard>("Placard1", {7, 207, 284, 137}, LT).parent("GroupBox1").hidden();
  add<pf::CheckBox>("CheckBox3", {194, 19, 92, 20}, LT)
      .parent("GroupBox1")
      .tab(4)
      .caption("デバッグ")
      .help(
          "アドレス変換スクリプトの開発用です。\r通常チェックを入れる必要はありません。\r"
          "デバッグモードではログウインドウのフリーの部分に\r通信ログを出力します。")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox3_Action);
  // Shared by the lambdas below, so the tab order is the order of their calls; labels take no
  // number.
  int tab = 5;
  // Option members start disabled, and their handlers do nothing until Build enables them.
  auto popup = [&](int i) {
    add<pf::PopupMenu>("PopupMenuOption", i, {kPopup[i].left, kPopup[i].top, 100, 20}, LT)
        .tab(tab++)
        .disabled()
        .font("Osaka", 10)
        .on(&pf::PopupMenu::Change, &W::PopupMenuOption_Change);
  };
  auto label = [&](int i) {
    add<pf::Label>("StaticTextOption", i, {kLabel[i].left, kLabel[i].top, 60, 20}, LT)
        .text("Option Text")
        .font("Osaka", 10);
  };
  auto field = [&](int i) {
    add<pf::TextField>("EditFieldOption", i, {kField[i].left, kField[i].top, 80, 20}, LT)
        .tab(tab++)
        .disabled()
        .font("System", 10)
        .on(&pf::TextField::TextChange, &W::EditFieldOption_TextChange);
  };
  auto check = [&](int i) {
    add<pf::CheckBox>("CheckBoxOption", i, {kCheck[i].left, kCheck[i].top, 112, 20}, LT)
        .tab(tab++)
        .caption("Option CheckBox")
        .disabled()
        .font("Osaka", 10)
        .on(&pf::CheckBox::Action, &W::CheckBoxOption_Action);
  };
  // The first popup, field and check box get tabs 5, 6 and 7, the other popups 8 to 11, the check
  // boxes 12 to 15 and the fields 16 to 19.
  popup(0);
  label(0);
  field(0);
  check(0);
  for (int i = 1; i <= 4; ++i) popup(i);
  for (int i = 1; i <= 4; ++i) label(i);
  for (int i = 1; i <= 4; ++i) check(i);
  for (int i = 1; i <= 4; ++i) field(i);
}

// The accessors hold `this`, so the result must not outlive the window; the callers here use it up
// within one call.
ScriptOptionPanel::Members ScriptWindow::Members() {
  return {[this](int i) -> pf::PopupMenu& { return PopupMenuOption(i); },
          [this](int i) -> pf::Label& { return StaticTextOption(i); },
          [this](int i) -> pf::CheckBox& { return CheckBoxOption(i); },
          [this](int i) -> pf::TextField& { return EditFieldOption(i); }};
}

void ScriptWindow::Event_Open() {
  const prefa& pref = myglobal::Pref;
  // Options and edits are emptied together before the read, so nothing left from an earlier
  // opening is written back as an edit.
  p_URLTranslationOption.Clear();
  edits_ = ScriptOptionFile::Edits();
  MP_ScriptURLTranslationPrefRead();
  MP_ScriptReadURLTranslation();
  // Any number but 1 shows as unticked, and the next MP_Settei1 saves it as 0.
  CheckBox2->SetValue(pref.URLTranslation == 1);
  CheckBox1->SetValue(pref.URLTranslationTiming == 1);
  CheckBox3->SetValue(pref.Debug == 1);
  CheckBox2_Action(*CheckBox2);  // the governed controls follow the switch in every case
  // Set last: the boxes above are filled from the preferences, and until now MP_Settei1 returns at
  // once, so a half-filled window cannot overwrite them.
  p_OpenCheck = true;
}

bool ScriptWindow::Event_CancelClose(bool) {
  prefa& pref = myglobal::Pref;
  pref.ScriptWindowLeft = Left();
  pref.ScriptWindowTop = Top();
  pref.ScriptWindowWidth = Width();
  pref.ScriptWindowHeight = Height();
  return false;
}

void ScriptWindow::CheckBox1_Action(pf::CheckBox&) {
  MP_Settei1();
}

void ScriptWindow::CheckBox3_Action(pf::CheckBox&) {
  MP_Settei1();
}

// Event_Open calls this too, to bring the controls in line with the loaded switch. Disabled boxes
// keep their ticks, so MP_Settei1 still saves them while the switch is off.
void ScriptWindow::CheckBox2_Action(pf::CheckBox& box) {
  const bool on = box.Value();
  CheckBox1->SetEnabled(on);
  CheckBox3->SetEnabled(on);
  ListBox1->SetEnabled(on);
  PushButton1->SetEnabled(on);
  Placard1->SetEnabled(on);
  MP_Settei1();
}

void ScriptWindow::PushButton1_Action(pf::PushButton&) {
  // The application's options and this window's list are refreshed separately; with no App there
  // is only the list to refresh.
  if (App* app = App::Get()) {
    ScriptLoader::MP_ScriptReadURLTranslation(app->p_URLTranslationOption, myglobal::Pref);
  }
  MP_ScriptReadURLTranslation();
}

bool ScriptWindow::ListBox1_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row, int) {
  // Rows count from 0, so the second, fourth and so on are striped.
  if (row % 2 == 1) {
    g.SetForeColor(pf::ListBox::kStripeColour);
    g.FillRect(0, 0, g.Width(), g.Height());
  }
  return false;
}

bool ScriptWindow::ListBox1_CellClick(pf::ListBox& list, int row, int, int, int) {
  // A click builds the panel even for the script already shown, which puts the stored values back
  // into its members.
  BuildPanel(list, row);
  return false;
}

// The keys move the selection too: the panel follows, so values are never stored under
// another script's name.
void ScriptWindow::ListBox1_Change(pf::ListBox& list) {
  const int row = list.ListIndex();
  // Compared by file, not by row, so a Change that stays on the script already shown leaves its
  // panel alone.
  if (row >= 0 && list.Cell(row, 3) != panelFile_) BuildPanel(list, row);
}

void ScriptWindow::BuildPanel(pf::ListBox& list, int row) {
  // Handlers pass the row on as they get it, so a row outside the list is dropped here before any
  // cell is read.
  if (row < 0 || row >= list.ListCount()) return;
  StaticText1->SetText(list.Cell(row, 1));
  // Remembers whose options the members hold; MP_ScriptURLTranslationOptionSet refuses to store
  // under any other name.
  panelFile_ = list.Cell(row, 3);
  ScriptOptionPanel::Build(Members(), Placard1->Left(), Placard1->Top(), panelFile_,
                           list.Cell(row, 2), p_URLTranslationOption);
}

void ScriptWindow::PopupMenuOption_Change(pf::PopupMenu& popup) {
  // Park and Build fill the members while disabled, so this check lets through only changes made
  // after the panel is ready.
  if (!popup.Enabled()) return;
  MP_ScriptURLTranslationOptionSet(popup);
  MP_Settei2();
}

void ScriptWindow::EditFieldOption_TextChange(pf::TextField& field) {
  if (!field.Enabled()) return;
  // Each change of the text goes the whole way: stored, written to disk and followed by a script
  // reload.
  MP_ScriptURLTranslationOptionSet(field);
  MP_Settei2();
}

void ScriptWindow::CheckBoxOption_Action(pf::CheckBox& box) {
  if (!box.Enabled()) return;
  MP_ScriptURLTranslationOptionSet(box);
  MP_Settei2();
}

void ScriptWindow::MP_ScriptReadURLTranslation() {
  ListBox1->DeleteAllRows();
  for (const ScriptListRow& r : ListURLTranslationScripts()) {
    ListBox1->AddRow(std::vector<std::string>{r.name, r.description, r.spec, r.file, ""});
  }
  // With no row selected, edits are not stored until a script is chosen again.
  ListBox1->SetListIndex(-1);
}

void ScriptWindow::MP_ScriptURLTranslationOptionSet(const pf::Control& changed) {
  const int row = ListBox1->ListIndex();
  if (row < 0) return;
  const std::string file = ListBox1->Cell(row, 3);
  // The selection can move before the panel has followed it; storing then would put one script's
  // values under another's keys.
  if (file != panelFile_) return;  // the panel shows another script
  ScriptOptionPanel::Store(Members(), file, changed, p_URLTranslationOption, edits_);
}

void ScriptWindow::MP_ScriptURLTranslationPrefRead() {
  ScriptOptionFile::ReadInto(p_URLTranslationOption);
}

void ScriptWindow::MP_ScriptURLTranslationPrefWrite() {
  // edits_ goes along because the options alone do not tell the values the user changed from those
  // merely shown.
  ScriptOptionFile::WriteOver(p_URLTranslationOption, edits_);
}

void ScriptWindow::MP_Settei1() {
  if (!p_OpenCheck) return;
  prefa& pref = myglobal::Pref;
  pref.URLTranslation = CheckBox2->Value() ? 1 : 0;
  pref.URLTranslationTiming = CheckBox1->Value() ? 1 : 0;
  pref.Debug = CheckBox3->Value() ? 1 : 0;
}

void ScriptWindow::MP_Settei2() {
  // Written before the reload, so a reload that reads the option file finds the new values.
  MP_ScriptURLTranslationPrefWrite();
  ScriptLoader::ReloadURLTranslation();
}
