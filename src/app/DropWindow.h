#pragma once

#include "app/WindowMaker.h"
#include "platform/ui/Window.h"

// The floating drop window, one shared instance (DropWindow::Shared()). Its Open marks it
// open in myglobal::g_DropWindowCheck[0]; its close request clears the mark and stores its
// geometry.
//
// Minimal form until the URL intake subsystem replaces it (through SetFactory).
class DropWindow : public pf::Window, public WindowMaker<DropWindow> {
 protected:
  void Layout() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
};
