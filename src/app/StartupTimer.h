#pragma once

#include "platform/core/Timer.h"

// The first-run timer (App::OpenTimer, 2000 ms, once): hides the about window, asks in
// StartUpPrefWindow which windows to open at start-up, then closes the about window.
class StartupTimer : public pf::Timer {
 protected:
  void Event_Action() override;
};
