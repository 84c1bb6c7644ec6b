/*
 * Builds the sheet that shows one probe result and handles its buttons. Replacing and copying the
 * URL both need p_Window, which has to be set from outside and is dropped on closing. The header
 * area starts hidden below the closed frame, and the triangle changes the window's height to make
 * room for it.
 */
#include "downloadwindow/InfoWindow.h"

#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Desktop.h"

void InfoWindow::Layout() {
  ApplyFrame({.title = "",
              .width = 401,
              .height = 160,
              .minWidth = 401,
              .minHeight = 160,
              .kind = pf::FrameKind::Sheet,
              .visible = false});
}

void InfoWindow::CreateControls() {
  using namespace pf::layout;
  using W = InfoWindow;
  add<allEditfield>("EditField1", {20, 12, 361, 22}, LTR).with([](allEditfield& f) {
    f.SetReadOnly(true);
  });
  add<pf::Label>("StaticText5", {20, 42, 100, 17}, LT).text("状    況 :");
  add<pf::Label>("StaticText6", {120, 42, 261, 17}, LTR);
  add<pf::Label>("StaticText1", {20, 62, 100, 17}, LT).text("ファイル名:");
  add<pf::Label>("StaticText2", {120, 62, 261, 17}, LTR);
  add<pf::Label>("StaticText3", {20, 82, 100, 17}, LT).text("ファイルサイズ:");
  add<pf::Label>("StaticText4", {120, 82, 261, 17}, LTR);
  add<pf::PushButton>("PushButton2", {20, 120, 110, 20}, LB)
      .caption("このURLに置換")
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
  add<pf::PushButton>("PushButton3", {140, 120, 110, 20}, LB)
      .caption("URLをコピー")
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
  add<pf::PushButton>("PushButton1", {301, 120, 80, 20}, RB)
      .caption("OK")
      .defaultButton()
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<pf::DisclosureTriangle>("DisclosureTriangle1", {2, 142, 18, 18}, LB)
      .on(&pf::DisclosureTriangle::Action, &W::DisclosureTriangle1_Action);
  // Its top, 170, lies below the closed height of 160, so there is room for it only once the
  // triangle raises the height to 300.
  add<pf::TextArea>("EditField2", {20, 170, 361, 102}, LTRB).hidden().with([](pf::TextArea& f) {
    f.SetReadOnly(true);
  });
}

void InfoWindow::PushButton2_Action(pf::PushButton&) {
  if (!p_Window || !p_Window->EditField1.Exists()) return;
  const std::string url = EditField1->Text();
  p_Window->EditField1->SetText(url);
  // Field 0 of the current item's record changes together with the owner's visible field, so that
  // both hold the same URL.
  p_Window->p_ListInfo->Value(ItemStore::Key(p_Window->p_StageIndex, 0), url);
  pf::MsgBox("URLを置き換えました");
}

void InfoWindow::PushButton3_Action(pf::PushButton&) {
  if (p_Window) pf::SetClipboardText(EditField1->Text());
}

void InfoWindow::PushButton1_Action(pf::PushButton&) {
  Close();
}

void InfoWindow::DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle) {
  const bool open = triangle.Value();
  // Visibility changes before the height does, in both directions; left, top and width are passed
  // on as they are.
  EditField2->SetVisible(open);
  AnimateFrame(Left(), Top(), Width(), open ? 300 : 160);
}

void InfoWindow::Event_Close() {
  // From here on the replace and copy handlers find no owner and do nothing.
  p_Window = nullptr;
  pf::Window::Event_Close();
}
