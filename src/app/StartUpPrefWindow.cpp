/*
 * Builds the movable modal first-run dialog and carries out its answer. CreateControls makes the
 * drop window's checkbox and note hidden, Event_Open reveals them, and the OK handler stores and
 * opens what is ticked before it closes the dialog.
 */
#include "app/StartUpPrefWindow.h"

#include "app/WindowOpeners.h"
#include "app/myglobal.h"

void StartUpPrefWindow::Layout() {
  pf::WindowFrame frame;
  frame.width = 415;
  frame.height = 187;
  frame.kind = pf::FrameKind::MovableModal;
  frame.placement = pf::Placement::MainScreen;
  // With no close box, the dialog is left through the OK button, whose handler calls Close.
  frame.closeBox = false;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void StartUpPrefWindow::CreateControls() {
  using namespace pf::layout;
  add<pf::Label>("StaticText1", {13, 4, 401, 25}, LT)
      .font("Osaka", 14)
      .text("Quorvin の起動時に開くウインドウを決めて下さい")
      .with([](pf::Label& l) { l.SetTextColor(0x000080); });
  add<pf::Separator>("Separator1", {10, 29, 393, 4}, LT);
  add<pf::CheckBox>("CheckBox2", {10, 45, 224, 20}, LT)
      .tab(0)
      .font("Osaka", 12)
      .caption("ダウンロードウインドウ");
  add<pf::Label>("StaticText3", {25, 59, 280, 20}, LT)
      .font("Osaka", 10)
      .text("（分割ダウンロードで高速なダウンロードが可能です）")
      .with([](pf::Label& l) { l.SetTextColor(0x0000FF); });
  add<pf::CheckBox>("CheckBox4", {10, 84, 150, 20}, LT)
      .tab(1)
      .hidden()
      .font("Osaka", 12)
      .caption("ドロップウインドウ");
  add<pf::Label>("StaticText5", {25, 98, 367, 20}, LT)
      .hidden()
      .font("Osaka", 10)
      .text("（全てのアプリケーション最前面に表示され、ドラッグ&ドロップに対応します）")
      .with([](pf::Label& l) { l.SetTextColor(0x0000FF); });
  add<pf::Separator>("Separator2", {10, 130, 393, 4}, LT);
  add<pf::PushButton>("PushButton1", {306, 147, 86, 20}, LT)
      .tab(2)
      .font("Osaka", 12)
      .caption("OK")
      .defaultButton()
      .on(&pf::PushButton::Action, &StartUpPrefWindow::PushButton1_Action);
}

void StartUpPrefWindow::Event_Open() {
  // Both controls come from CreateControls, so that must have run by now.
  CheckBox4->SetVisible(true);
  StaticText5->SetVisible(true);
}

void StartUpPrefWindow::PushButton1_Action(pf::PushButton&) {
  // An unticked box writes nothing, so its preference keeps its earlier value and is not set to 0.
  // With only this box ticked, Kidou_SpeedDownloadWindow becomes 1 and kidou_DropWindow stays as
  // it was.
  if (CheckBox2->Value()) {
    myglobal::Pref.Kidou_SpeedDownloadWindow = 1;
    myglobal::MG_OpenSingleDownloadWindow("", "");
  }
  if (CheckBox4->Value()) {
    myglobal::Pref.kidou_DropWindow = 1;
    myglobal::MG_OpenDoropWindow();
  }
  Close();
}
