#pragma once

#include "app/WindowMaker.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Window.h"

// The about window, one shared instance (applemenu::Shared()), visible at once; a plain
// click closes it.
//
// Minimal form until the log and information windows' subsystem replaces it.
class applemenu : public pf::Window, public WindowMaker<applemenu> {
 public:
  PF_CONTROL(pf::Canvas, Canvas1);

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  bool Canvas1_MouseDown(pf::Canvas& canvas, int x, int y);
};
