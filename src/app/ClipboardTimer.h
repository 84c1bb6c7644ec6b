#pragma once

#include <functional>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/core/Timer.h"

// The clipboard watcher (myglobal::g_ClipboardTimer): a timer whose mode the preferences
// switch between 0 (off) and 2 (every Period ms).
//
// Minimal form until the URL intake subsystem replaces it (through SetFactory): it only
// counts its ticks.
class ClipboardTimer : public pf::Timer {
 public:
  using Factory = std::function<pf::Ref<ClipboardTimer>()>;
  static pf::Ref<ClipboardTimer> New();
  static Factory SetFactory(Factory factory);

  int ticks = 0;

 protected:
  void Event_Action() override;
};
