#include "app/ClipboardTimer.h"

#include <utility>

namespace {
ClipboardTimer::Factory& Slot() {
  static ClipboardTimer::Factory f;
  return f;
}
}  // namespace

pf::Ref<ClipboardTimer> ClipboardTimer::New() {
  if (Slot()) return Slot()();
  return pf::New<ClipboardTimer>();
}

ClipboardTimer::Factory ClipboardTimer::SetFactory(Factory factory) {
  return std::exchange(Slot(), std::move(factory));
}

void ClipboardTimer::Event_Action() {
  ++ticks;
  pf::Timer::Event_Action();
}
