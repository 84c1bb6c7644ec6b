#include "app/ClipboardTimer.h"

#include <utility>

namespace {
ClipboardTimer::Factory& Slot() {
  static ClipboardTimer::Factory f;
  return f;
}
}  // namespace

std::unique_ptr<ClipboardTimer> ClipboardTimer::New() {
  if (Slot()) return Slot()();
  return std::make_unique<ClipboardTimer>();
}

ClipboardTimer::Factory ClipboardTimer::SetFactory(Factory factory) {
  return std::exchange(Slot(), std::move(factory));
}

void ClipboardTimer::Event_Action() {
  ++ticks;
  pf::Timer::Event_Action();
}
