#pragma once

#include <string>

#include "app/AboutWindowBase.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Label.h"

// The about window, one instance (AboutWindowBase::Shared()): the title picture with the
// version over it. A click closes it; a contextual click offers the home page.
class applemenu : public AboutWindowBase {
 public:
  // Puts this class into the shell's factory.
  static void Install();

  PF_CONTROL(pf::Canvas, Canvas1);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(pf::ContextualMenu, ContextualMenu1);

  // The window's own mouse-down (window coordinates); always false.
  bool Event_MouseDown(int x, int y);

 protected:
  void Layout() override;
  void CreateControls() override;

 private:
  void ContextualMenu1_Action(pf::ContextualMenu& menu, const std::string& text);
  // The canvas covers the window: its presses are the window's.
  bool Canvas1_MouseDown(pf::Canvas& canvas, int x, int y);
};
