/*
 * Gives the scrap window its starting and minimum size, and on a close request copies its current
 * geometry into the shared preferences before the base class runs.
 */
#include "app/ScrapWindow.h"

#include "app/myglobal.h"

void ScrapWindow::Layout() {
  pf::WindowFrame frame;
  frame.title = "Scrap";
  frame.width = 519;
  frame.height = 369;
  frame.minWidth = 400;
  frame.minHeight = 350;
  ApplyFrame(frame);
}

bool ScrapWindow::Event_CancelClose(bool quitting) {
  prefa& p = myglobal::Pref;
  p.ScrapWindowTop = Top();
  p.ScrapWindowLeft = Left();
  p.ScrapWindowWidth = Width();
  p.ScrapWindowHeight = Height();
  win_window::Event_CancelClose(quitting);
  return false;
}
