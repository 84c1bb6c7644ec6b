#pragma once

#include "app/WindowMaker.h"
#include "platform/ui/Window.h"

// The floating drop window as the application shell sees it: one shared instance
// (DropWindowBase::Shared()) that myglobal::MG_OpenDoropWindow opens and closes; the window
// keeps myglobal::g_DropWindowCheck[0] and stores its geometry itself. It lives above the
// shell and puts its class in through SetFactory; until then New() makes no window.
class DropWindowBase : public pf::Window, public WindowMaker<DropWindowBase> {
 public:
  // Abstract, so that only an installed class is ever made.
  ~DropWindowBase() override = 0;
};

inline DropWindowBase::~DropWindowBase() = default;
