#pragma once

#include <memory>

namespace pf {

class Window;

// Marks the window whose event handler runs while the scope lives, so that what the handler
// raises without naming a window (a message box) goes over that window. Scopes nest; the
// innermost window still open wins. Main thread only.
class EventWindowScope {
 public:
  explicit EventWindowScope(Window* window);
  ~EventWindowScope();
  EventWindowScope(const EventWindowScope&) = delete;
  EventWindowScope& operator=(const EventWindowScope&) = delete;

  // The innermost marked window that is still open, else null.
  static std::shared_ptr<Window> Current();
};

}  // namespace pf
