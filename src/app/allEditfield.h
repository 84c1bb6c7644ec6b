#pragma once

#include <functional>

#include "platform/ui/TextField.h"

// The single-line text field of every window: while it has the focus it serves the Edit
// menu's Select All.
class allEditfield : public pf::TextField {
 public:
  allEditfield();

  bool HasFocusFlag() const { return sentaku; }

  // Raised after the focus flag changed; nothing in the system listens to them yet.
  std::function<void()> myGotFocus;
  std::function<void()> myLostFocus;

  // menu_All: selects the whole text; false, so the window's own handler runs too.
  bool _menu_all_Action();

  void Event_LostFocus() override;
  void Event_GotFocus() override;
  void Event_EnableMenuItems() override;

 protected:
  bool sentaku = false;
};
