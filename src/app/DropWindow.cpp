/*
 * Sets up a small fixed-size floating window and records its open mark and geometry in the module
 * state as it opens and closes.
 */
#include "app/DropWindow.h"

#include "app/myglobal.h"

void DropWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "Drop";
  frame.width = 120;
  frame.height = 90;
  frame.kind = pf::FrameKind::GlobalFloating;
  frame.resizable = false;
  frame.menuBar = false;
  ApplyFrame(frame);
}

void DropWindow::Event_Open() {
  myglobal::g_DropWindowCheck[0] = true;
  pf::Window::Event_Open();
}

bool DropWindow::Event_CancelClose(bool quitting) {
  myglobal::g_DropWindowCheck[0] = false;
  prefa& p = myglobal::Pref;
  p.DropWindowLeft = Left();
  p.DropWindowTop = Top();
  p.DropWindowWidth = Width();
  p.DropWindowHeight = Height();
  pf::Window::Event_CancelClose(quitting);
  // The base's answer is dropped: this window never refuses to close.
  return false;
}
