/*
 * Builds a fixed-size window without a menu bar, covered by one canvas that takes the clicks.
 */
#include "app/applemenu.h"

#include "platform/ui/ContextualMenu.h"

void applemenu::Layout() {
  pf::WindowFrame frame;
  frame.title = "Quorvin";
  frame.width = 376;
  frame.height = 155;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void applemenu::CreateControls() {
  using namespace pf::layout;
  add<pf::Canvas>("Canvas1", {0, 0, 376, 155}, LTRB)
      .noFocus()
      .on(&pf::Canvas::MouseDown, &applemenu::Canvas1_MouseDown);
}

bool applemenu::Canvas1_MouseDown(pf::Canvas&, int, int) {
  // A contextual click is answered as not handled and leaves the window open.
  if (pf::IsContextualClick()) return false;
  Close();
  return true;
}
