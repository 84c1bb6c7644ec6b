#include "windows/about/applemenu.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

#include "app/App.h"
#include "app/BundleResources.h"
#include "app/S_Menu.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"

namespace {

constexpr uint32_t kLabelColor = 0x666666;

// Labels over the picture: grey, right-aligned, one line, in italics.
void Caption(pf::Label& label) {
  label.SetTextAlign(3);
  label.SetTextColor(kLabelColor);
  QFont font = label.Widget()->font();
  font.setItalic(true);
  label.Widget()->setFont(font);
}

// White behind the picture, and in its place when it did not load.
void White(QWidget& w) {
  QPalette palette = w.palette();
  palette.setColor(QPalette::Window, Qt::white);
  w.setPalette(palette);
  w.setAutoFillBackground(true);
}

}  // namespace

void applemenu::Install() {
  AboutWindowBase::SetFactory([] { return pf::NewWindow<applemenu>(); });
}

// Without a title bar; it never blocks the other windows, since a click closes it.
void applemenu::Layout() {
  pf::WindowFrame frame;
  frame.title = "Quorvin";
  frame.width = 376;
  frame.height = 155;
  frame.kind = pf::FrameKind::PlainBox;
  frame.placement = pf::Placement::Default;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
  // It only passes by: closing it (a click, the window manager) never ends the program.
  SetKeepsProgramRunning(false);
  White(*Content());
}

void applemenu::CreateControls() {
  using namespace pf::layout;
  pf::Canvas& canvas = add<pf::Canvas>("Canvas1", {-11, -2, 386, 155}, LT)
                           .with([](pf::Canvas& c) { c.SetBackdrop(Bundle::QuorvinTitle()); })
                           .noFocus()
                           .on(&pf::Control::MouseDown, &applemenu::Canvas1_MouseDown);
  White(*canvas.Widget());
  Caption(add<pf::Label>("StaticText1", {267, 55, 72, 15}, LT)
              .parent("Canvas1")
              .text("Ver. 4.2 ")
              .font("Helvetica", 12)
              .bold());
  Caption(add<pf::Label>("StaticText2", {179, 72, 162, 12}, LT)
              .parent("Canvas1")
              .text("Download manager")
              .font("Osaka", 9));
  Caption(add<pf::Label>("StaticText4", {223, 84, 118, 11}, LT)
              .parent("Canvas1")
              .text("quorvin.org")
              .font("Osaka", 9));
  add<pf::ContextualMenu>("ContextualMenu1", {0, 0, 0, 0}, LT)
      .on(&pf::ContextualMenu::Action, &applemenu::ContextualMenu1_Action);
}

bool applemenu::Canvas1_MouseDown(pf::Canvas& canvas, int x, int y) {
  return Event_MouseDown(canvas.Left() + x, canvas.Top() + y);
}

bool applemenu::Event_MouseDown(int, int) {
  if (pf::IsContextualClick()) {
    ContextualMenu1->DeleteAllRows();
    ContextualMenu1->AddRow(S_Menu::SiteHomepage());
    ContextualMenu1->Popup();
  } else {
    Close();
  }
  return false;
}

void applemenu::ContextualMenu1_Action(pf::ContextualMenu&, const std::string& text) {
  if (pf::TextEq(text, S_Menu::SiteHomepage())) pf::ShowURL(kQuorvinHomePage);
}
