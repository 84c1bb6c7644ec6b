#pragma once

#include "app/WindowMaker.h"
#include "platform/ui/Window.h"

// The about window as the application shell sees it: shown by the about command and at a
// first start, hidden and closed by the start-up timer. The window lives above the shell and
// puts its class in through SetFactory; until then New() makes no window.
class AboutWindowBase : public pf::Window, public WindowMaker<AboutWindowBase> {
 public:
  // Abstract, so that only an installed class is ever made.
  ~AboutWindowBase() override = 0;
};

inline AboutWindowBase::~AboutWindowBase() = default;
