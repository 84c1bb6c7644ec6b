#pragma once

#include "app/WindowMaker.h"
#include "app/win_window.h"

// A scrap window: ScrapWindow::New() opens one more, visible; its close request stores its
// geometry for the next one.
//
// Minimal form until the scrap window's subsystem replaces it.
class ScrapWindow : public win_window, public WindowMaker<ScrapWindow> {
 protected:
  void Layout() override;
  bool Event_CancelClose(bool quitting) override;
};
