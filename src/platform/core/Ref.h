#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "platform/core/Exceptions.h"

namespace pf {

// A shared reference that may be nil; using a nil one through -> or * raises
// NilObjectException instead of crashing, as the system's code expects.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}                           // NOLINT: nil converts implicitly
  Ref(std::shared_ptr<T> p) : p_(std::move(p)) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : p_(other.Shared()) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(std::shared_ptr<U> p) : p_(std::move(p)) {}  // NOLINT

  T* operator->() const { return &Get(); }
  T& operator*() const { return Get(); }

  T& Get() const {
    if (!p_) throw NilObjectException();
    return *p_;
  }
  T* get() const { return p_.get(); }
  const std::shared_ptr<T>& Shared() const { return p_; }

  bool IsNil() const { return !p_; }
  explicit operator bool() const { return static_cast<bool>(p_); }
  void Reset() { p_.reset(); }

  // Downcast; nil when the object is of another class.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(std::dynamic_pointer_cast<U>(p_));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a.p_; }

 private:
  std::shared_ptr<T> p_;
};

// The counterpart of "New T(...)".
template <class T, class... Args>
Ref<T> New(Args&&... args) {
  return Ref<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

}  // namespace pf
