#pragma once

#include "platform/core/Timer.h"

// The wait of a download window between two items: armed off, period, single; its Action
// (bound by the window) starts the next item with the first-item flag kept here.
class TimerInterval : public pf::Timer {
 public:
  bool FirstCheck = false;
};
