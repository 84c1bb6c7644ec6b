#pragma once

#include "app/WindowMaker.h"
#include "app/win_window.h"

// The preferences window, one shared instance (Kankyou::Shared()), created hidden.
//
// Minimal form until the preferences window's subsystem replaces it.
class Kankyou : public win_window, public WindowMaker<Kankyou> {
 protected:
  void Layout() override;
};
