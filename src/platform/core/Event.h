#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace pf {

template <class Signature>
class Event;

// An event a platform object raises for its owner: one handler, bound by assignment, called
// synchronously. Raising an unbound event does nothing and gives a default result (False
// for the Boolean "handled" events).
template <class R, class... Args>
class Event<R(Args...)> {
 public:
  using Handler = std::function<R(Args...)>;

  Event() = default;
  Event& operator=(Handler handler) {
    handler_ = std::move(handler);
    return *this;
  }

  bool Bound() const { return static_cast<bool>(handler_); }
  explicit operator bool() const { return Bound(); }

  R Raise(Args... args) const {
    if (!handler_) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    // A copy: the handler may rebind or destroy the event's owner.
    Handler handler = handler_;
    return handler(std::forward<Args>(args)...);
  }
  R operator()(Args... args) const { return Raise(std::forward<Args>(args)...); }

 private:
  Handler handler_;
};

}  // namespace pf
