#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pf {

class Window;
class Control;

// The untyped part of a control table row; see ControlBuilder.
class ControlBuilderBase {
 protected:
  ControlBuilderBase(Window& w, Control& c) : window_(w), control_(c) {}
  void Page(const std::string& container, int pageFrom1);
  void Parent(const std::string& container);
  void Tab(int index);
  void NoTab();
  void Hidden();
  void Disabled();
  void Help(const std::string& text);
  void Font(const std::string& name, int size);
  void Bold();
  void BindMenu(const std::string& item, std::function<bool()> handler);
  void* WindowAddress() const;

  Window& window_;
  Control& control_;
};

// One row of a window's control table:
//
//   add<pf::PushButton>("PushButton1", {330, 94, 111, 22}, TR).tab(10).caption("OK")
//       .defaultButton().on(&pf::PushButton::Action, &MyWindow::PushButton1_Action);
//
// `on` binds an event to the window's handler `<Control>_<Event>`, which receives the
// control first and then the event's arguments; array elements share one handler and tell
// themselves apart by Index(). Setters a control kind lacks do not compile.
template <class T>
class ControlBuilder : private ControlBuilderBase {
 public:
  ControlBuilder(Window& w, T& c) : ControlBuilderBase(w, c), c_(c) {}

  T& control() const { return c_; }
  operator T&() const { return c_; }  // NOLINT: a row can be kept as its control

  // Common properties.
  ControlBuilder& page(const std::string& panel, int pageFrom1) {
    Page(panel, pageFrom1);
    return *this;
  }
  ControlBuilder& parent(const std::string& container) {
    Parent(container);
    return *this;
  }
  ControlBuilder& tab(int index) {
    Tab(index);
    return *this;
  }
  ControlBuilder& noFocus() {
    NoTab();
    return *this;
  }
  ControlBuilder& hidden() {
    Hidden();
    return *this;
  }
  ControlBuilder& disabled() {
    Disabled();
    return *this;
  }
  ControlBuilder& help(const std::string& text) {
    Help(text);
    return *this;
  }
  ControlBuilder& font(const std::string& name, int size = 0) {
    Font(name, size);
    return *this;
  }
  ControlBuilder& bold() {
    Bold();
    return *this;
  }

  // Kind-specific properties.
  ControlBuilder& caption(const std::string& s) {
    c_.SetCaption(s);
    return *this;
  }
  ControlBuilder& text(const std::string& s) {
    c_.SetText(s);
    return *this;
  }
  template <class V>
  ControlBuilder& value(V v) {
    c_.SetValue(v);
    return *this;
  }
  ControlBuilder& maximum(int v) {
    c_.SetMaximum(v);
    return *this;
  }
  ControlBuilder& columns(int n) {
    c_.SetColumnCount(n);
    return *this;
  }
  ControlBuilder& headings(std::initializer_list<std::string> hs) {
    c_.SetHasHeading(true);
    int i = 0;
    for (const auto& h : hs) c_.SetHeading(i++, h);
    return *this;
  }
  ControlBuilder& widths(const std::string& spec) {
    c_.SetColumnWidths(spec);
    return *this;
  }
  ControlBuilder& multiSelect() {
    c_.SetSelectionType(1);
    return *this;
  }
  ControlBuilder& pages(int n) {
    c_.SetPageCount(n);
    return *this;
  }
  ControlBuilder& items(std::initializer_list<std::string> xs) {
    for (const auto& x : xs) c_.AddItem(x);
    return *this;
  }
  ControlBuilder& rows(std::initializer_list<std::string> xs) {
    for (const auto& x : xs) c_.AddRow(x);
    return *this;
  }
  ControlBuilder& icon(const std::string& pictureName) {
    c_.SetIcon(pictureName);
    return *this;
  }
  ControlBuilder& defaultButton() {
    c_.SetDefault(true);
    return *this;
  }
  ControlBuilder& cancelButton() {
    c_.SetCancel(true);
    return *this;
  }
  ControlBuilder& multiline() {
    c_.SetMultiline(true);
    return *this;
  }
  // Anything else: .with([](T& c) { c.SetReadOnly(true); })
  template <class F>
  ControlBuilder& with(F&& f) {
    f(c_);
    return *this;
  }

  // Binds `event` (a std::function member of the control) to the window's handler
  // `handler(Sender&, args...)`.
  template <class C, class R, class... A, class W, class HR, class S, class... HA>
  ControlBuilder& on(std::function<R(A...)> C::*event, HR (W::*handler)(S&, HA...)) {
    static_assert(std::is_base_of_v<C, T>, "the event belongs to another control kind");
    W* w = WindowAs<W>();
    S* sender = &static_cast<S&>(c_);
    c_.*event = [w, handler, sender](A... args) -> R {
      if constexpr (std::is_void_v<R>) {
        (w->*handler)(*sender, std::forward<A>(args)...);
      } else {
        return (w->*handler)(*sender, std::forward<A>(args)...);
      }
    };
    return *this;
  }
  // Binds `event` to any callable taking the control first.
  template <class C, class R, class... A, class F>
  ControlBuilder& on(std::function<R(A...)> C::*event, F&& fn) {
    static_assert(std::is_base_of_v<C, T>, "the event belongs to another control kind");
    T* sender = &c_;
    c_.*event = [sender, fn = std::forward<F>(fn)](A... args) mutable -> R {
      return fn(*sender, std::forward<A>(args)...);
    };
    return *this;
  }
  // Binds a menu item, on this control (first in the menu chain while it has the focus), to
  // a handler of the control's own class or of the window.
  template <class C>
  ControlBuilder& menu(const std::string& item, bool (C::*handler)()) {
    C* self;
    if constexpr (std::is_base_of_v<C, T>)
      self = &static_cast<C&>(c_);
    else
      self = WindowAs<C>();
    BindMenu(item, [self, handler] { return (self->*handler)(); });
    return *this;
  }

 private:
  template <class W>
  W* WindowAs() const {
    return dynamic_cast<W*>(static_cast<Window*>(WindowAddress()));
  }
  T& c_;
};

}  // namespace pf
