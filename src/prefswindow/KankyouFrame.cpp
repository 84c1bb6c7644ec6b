// The preferences window's frame: its window properties, the creation steps, the tab panel
// with the two buttons below it, the shared edit menu, and the two groups that are built but
// never seen (page 8, and the scrap-editor group right of the window's edge).

#include "prefswindow/Kankyou.h"

void Kankyou::Install() {
  KankyouBase::SetFactory([] { return pf::NewWindow<Kankyou>(); });
}

Kankyou::Kankyou() {
  OpenCheckTimer.SetPeriod(500);
  OpenCheckTimer.SetMode(0);
  OpenCheckTimer.Action = [this] { OpenCheckTimer_Action(); };
}

void Kankyou::Layout() {
  ApplyFrame({.title = "Preference",
              .width = 607,
              .height = 465,
              .kind = pf::FrameKind::Document,
              .placement = pf::Placement::MainScreen,
              .visible = false,
              .resizable = false});
}

void Kankyou::CreateControls() {
  using namespace pf::layout;
  add<pf::TabPanel>("TabPanel1", {12, 14, 583, 400}, LT)
      .items({"ダウンロード", "フィルタ", "URL抽出", "認証", "特殊", "システム", "スクリプト"})
      .tab(0)
      .font("System", 12);
  _CreateControls0();
  _CreateControls1();
  _CreateControls2();
  _CreateControls3();
  _CreateControls4();
  _CreateControls5();
  _CreateControls6();
  AddHiddenGroups();
  AddWindowControls();
}

void Kankyou::AddWindowControls() {
  using namespace pf::layout;
  using W = Kankyou;
  add<EditCMenu>("EditCMenu1", {0, 0, 0, 0});
  add<pf::PushButton>("PushButton1", {505, 426, 90, 20}, LT)
      .tab(1)
      .caption("設 定")
      .defaultButton()
      .font("System", 12)
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<pf::PushButton>("PushButton2", {401, 426, 90, 20}, LT)
      .tab(2)
      .caption("キャンセル")
      .cancelButton()
      .font("System", 12)
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
  // Beyond the window's right edge: never seen, but it carries prefa.ClickableURL through.
  add<pf::GroupBox>("GroupBox6", {690, 413, 270, 72}, LT)
      .tab(3)
      .caption("スクラップウインドウ エディタ")
      .font("Osaka", 12);
  add<pf::CheckBox>("CheckBox31", {702, 445, 156, 20}, LT)
      .parent("GroupBox6")
      .tab(0)
      .caption("クリッカブルURLを有効にする")
      .disabled()
      .font("Osaka", 10);
}

// Page 8 of a seven-page panel: built like the others, shown by no tab.
void Kankyou::AddHiddenGroups() {
  using namespace pf::layout;
  using W = Kankyou;
  add<pf::GroupBox>("GroupBox19", {26, 50, 272, 113}, LT)
      .page("TabPanel1", 8)
      .tab(35)
      .caption("ヘルパーアプリケーション")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox18", {36, 72, 173, 20}, LT)
      .page("TabPanel1", 8)
      .tab(36)
      .caption("起動時にヘルパーと連携する")
      .font("Osaka", 10);
  add<pf::CheckBox>("CheckBox25", {54, 96, 175, 20}, LT)
      .page("TabPanel1", 8)
      .tab(37)
      .caption("抽出したURLを自動で登録")
      .font("Osaka", 10)
      .on(&pf::CheckBox::Action, &W::CheckBox25_Action);
  add<pf::RadioButton>("RadioButton10", {68, 120, 80, 20}, LT)
      .page("TabPanel1", 8)
      .tab(38)
      .caption("シングルDL")
      .value(true)
      .disabled()
      .font("Osaka", 10);
  add<pf::RadioButton>("RadioButton11", {158, 120, 84, 20}, LT)
      .page("TabPanel1", 8)
      .tab(39)
      .caption("マルチDL")
      .disabled()
      .font("Osaka", 10);
}

bool Kankyou::Event_CancelClose(bool) {
  return false;  // closing never asks and stores nothing
}

void Kankyou::PushButton2_Action(pf::PushButton&) {
  Close();
}

void Kankyou::CheckBox25_Action(pf::CheckBox& box) {
  RadioButton10->SetEnabled(box.Value());
  RadioButton11->SetEnabled(box.Value());
}

bool Kankyou::EditField_MouseDown(allEditfield& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}
