/*
 * Builds the sheet that shows the result of a URL probe and handles its buttons. CreateControls
 * must have run before MP_SetProbe, which fills the fields that the buttons later read. The URL is
 * held twice: probedURL_ keeps any user:password@ and is what goes back to the owner, while
 * EditField1 holds the text without it and is what gets copied. p_Window is a weak link to the
 * owning download window, so the buttons that depend on the owner test it first, and both closing
 * events clear it.
 */
#include "windows/info/InfoWindow.h"

#include <memory>

#include "app/myDeclares.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "http/Url.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Desktop.h"

void InfoWindow::Install() {
  InfoWindowBase::SetFactory([] { return pf::NewWindow<InfoWindow>(); });
}

void InfoWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "";
  frame.width = 401;
  frame.height = kFoldedHeight;
  frame.kind = pf::FrameKind::Sheet;
  frame.placement = pf::Placement::Default;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void InfoWindow::CreateControls() {
  using namespace pf::layout;
  using W = InfoWindow;
  add<pf::PushButton>("PushButton1", {312, 110, 69, 20})
      .tab(9)
      .font("Osaka", 12)
      .caption("OK")
      .defaultButton()
      .on(&pf::PushButton::Action, &W::PushButton1_Action);
  add<allEditfield>("EditField1", {20, 10, 361, 22})
      .tab(0)
      .font("Osaka", 10)
      .with([](allEditfield& f) { f.SetReadOnly(true); })
      .on(&pf::Control::MouseDown, &W::EditField1_MouseDown)
      .menu("menu_all", &allEditfield::_menu_all_Action);
  // StaticText1, 3 and 5 are fixed captions; 2, 4 and 6 beside them start empty and are filled by
  // MP_SetProbe. The tab values follow the screen, not the names: the StaticText5 and 6 pair sits
  // highest, at y 36.
  add<pf::Label>("StaticText1", {20, 57, 78, 20}).tab(3).font("Osaka", 10).text("ファイル名:");
  add<pf::Label>("StaticText2", {110, 57, 271, 20}).tab(4).font("Osaka", 10);
  add<pf::Label>("StaticText3", {20, 77, 78, 20}).tab(5).font("Osaka", 10).text("ファイルサイズ:");
  add<pf::Label>("StaticText4", {110, 77, 189, 20}).tab(6).font("Osaka", 10);
  add<pf::Label>("StaticText5", {20, 36, 78, 20}).tab(1).font("Osaka", 10).text("状    況 :");
  add<pf::Label>("StaticText6", {110, 36, 271, 20}).tab(2).font("Osaka", 10);
  add<pf::PushButton>("PushButton2", {20, 110, 112, 20})
      .tab(7)
      .font("Osaka", 10)
      .caption("このURLに置換")
      .on(&pf::PushButton::Action, &W::PushButton2_Action);
  // Takes no room in the layout; EditField1_MouseDown hands it to MG_EditMenu as the menu to use.
  add<EditCMenu>("EditCMenu1", {0, 0, 0, 0});
  // Several header lines: a read-only text area keeps them apart, and its own menu offers
  // what the edit menu offers a read-only field (Copy, Select All).
  add<ContextTextArea>("EditField2", {20, 178, 361, 102})
      .tab(10)
      .font("Osaka", 10)
      .with([](ContextTextArea& a) { a.SetReadOnly(true); })
      .on(&pf::Control::ConstructContextualMenu, &W::EditField2_ConstructContextualMenu);
  // Lies at y 139, inside the folded height of 160, so it can be reached in both states. The
  // header area runs from 178 to 280 and shows only at the unfolded height of 300.
  add<pf::DisclosureTriangle>("DisclosureTriangle1", {20, 139, 12, 12})
      .tab(11)
      .noFocus()
      .on(&pf::DisclosureTriangle::Action, &W::DisclosureTriangle1_Action);
  add<pf::PushButton>("PushButton3", {144, 110, 80, 20})
      .tab(8)
      .font("Osaka", 10)
      .caption("URLをコピー")
      .on(&pf::PushButton::Action, &W::PushButton3_Action);
}

void InfoWindow::MP_SetProbe(const std::string& url, const std::string& statusText,
                             const std::string& fileName, const std::string& sizeText,
                             const std::string& headerText) {
  // Stored unstripped, because PushButton2_Action needs the login part that the displayed text
  // loses.
  probedURL_ = url;
  EditField1->SetText(http::RemoveUserInfoInText(url));
  StaticText2->SetText(http::RemoveUserInfoInText(fileName));
  StaticText4->SetText(sizeText);
  // Header lines can contain URLs too, for example in a redirect, so they are stripped like the
  // others.
  EditField2->SetText(http::RemoveUserInfoInText(headerText));
  StaticText6->SetText(statusText);
}

void InfoWindow::PushButton1_Action(pf::PushButton&) {
  TryClose(false);
}

// Into the owner's URL field and its current item's URL, whatever the owner is doing.
void InfoWindow::PushButton2_Action(pf::PushButton&) {
  // The locked pointer keeps the owner alive until the method returns, including while the message
  // box is up.
  std::shared_ptr<DownloadWindow> owner = p_Window.lock();
  if (!owner || !owner->EditField1.Exists()) return;
  owner->EditField1->SetText(probedURL_);
  // Without a list only the owner's field changes. Column 0 of the row p_StageIndex takes the URL,
  // with its login part.
  if (owner->p_ListInfo)
    owner->p_ListInfo->Value(ItemStore::Key(owner->p_StageIndex, 0), probedURL_);
  pf::MsgBox("URLを置き換えました");
}

void InfoWindow::PushButton3_Action(pf::PushButton&) {
  // Only the owner's existence matters here, nothing of it is used; once closing has cleared
  // p_Window, a press copies nothing.
  if (p_Window.expired()) return;
  pf::SetClipboardText(EditField1->Text());
}

void InfoWindow::DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle) {
  myDeclares::SmoothResize(*this, Width(), triangle.Value() ? kUnfoldedHeight : kFoldedHeight, 0);
}

bool InfoWindow::EditField1_MouseDown(pf::TextField& field, int, int) {
  return myglobal::MG_EditMenu(field, *EditCMenu1);
}

bool InfoWindow::EditField2_ConstructContextualMenu(pf::TextArea&, pf::MenuItem&, int, int) {
  return true;
}

// Returning false lets the close go ahead. With the link cleared first, a late press of
// PushButton2 or PushButton3 finds no owner and does nothing.
bool InfoWindow::Event_CancelClose(bool) {
  p_Window.reset();
  return false;
}

// The owner closing takes its sheets along without asking them.
void InfoWindow::Event_Close() {
  // Needed here as well, since this path can be taken without Event_CancelClose; clearing an
  // already empty link does no harm.
  p_Window.reset();
  win_window::Event_Close();
}
