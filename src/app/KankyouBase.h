#pragma once

#include "app/WindowMaker.h"
#include "app/win_window.h"

// The preferences window as the application shell sees it: one shared instance
// (KankyouBase::Shared()), created hidden. The real window lives above the shell and puts
// its class in through SetFactory; until then this minimal frame stands in.
class KankyouBase : public win_window, public WindowMaker<KankyouBase> {
 protected:
  void Layout() override;
};
