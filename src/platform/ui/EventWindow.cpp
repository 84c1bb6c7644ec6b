#include "platform/ui/EventWindow.h"

#include <vector>

#include "platform/ui/Window.h"

namespace pf {

namespace {

// A window closed inside its own handler is gone by the time a box asks: held weakly.
std::vector<std::weak_ptr<Window>>& Stack() {
  static std::vector<std::weak_ptr<Window>> stack;
  return stack;
}

}  // namespace

EventWindowScope::EventWindowScope(Window* window) {
  Stack().push_back(window ? window->weak_from_this() : std::weak_ptr<Window>());
}

EventWindowScope::~EventWindowScope() {
  Stack().pop_back();
}

std::shared_ptr<Window> EventWindowScope::Current() {
  const std::vector<std::weak_ptr<Window>>& stack = Stack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if (std::shared_ptr<Window> w = it->lock(); w && w->IsOpen()) return w;
  return nullptr;
}

}  // namespace pf
