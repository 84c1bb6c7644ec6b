#pragma once

#include "platform/ui/Window.h"

// The base of most application windows. Window classes handle Open and CancelClose by
// overriding Event_Open / Event_CancelClose; an instance that binds the Opened /
// CancelClose functions instead gets them raised here. Without any handler a close request
// answers false, so the window closes.
class win_window : public pf::Window {
 protected:
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;
};
