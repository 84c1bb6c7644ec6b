#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/ui/Window.h"

// The hook through which a later subsystem puts its own window class (derived from W) in
// place of the minimal one the application shell carries: New() makes the installed
// class's window, else a W (nil for an interface that has no window of its own); Shared() is the
// implicit single instance (the open one, else a new one).
template <class W>
class WindowMaker {
 public:
  using Factory = std::function<pf::Ref<W>()>;

  static pf::Ref<W> New() {
    if (Slot()) return Slot()();
    if constexpr (std::is_abstract_v<W>) {
      return nullptr;  // nothing installed
    } else {
      return pf::NewWindow<W>();
    }
  }
  static pf::Ref<W> Open() {
    for (auto& w : pf::Window::List()) {
      if (auto mine = w.template As<W>()) return mine;
    }
    return nullptr;
  }
  static pf::Ref<W> Shared() {
    if (auto w = Open()) return w;
    return New();
  }
  static Factory SetFactory(Factory factory) { return std::exchange(Slot(), std::move(factory)); }

 private:
  static Factory& Slot() {
    static Factory f;
    return f;
  }
};
