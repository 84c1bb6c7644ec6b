#pragma once

#include <cstddef>
#include <memory>

#include "platform/core/Ref.h"

namespace pf {

// A reference that does not keep its object alive: nil once the last Ref has gone. Reads as a
// Ref does (->, bool, IsNil, get), each through a Ref held for the expression.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}                    // NOLINT: nil converts implicitly
  WeakRef(const Ref<T>& r) : p_(r.Shared()) {}  // NOLINT
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakRef(const Ref<U>& r) : p_(std::shared_ptr<T>(r.Shared())) {}  // NOLINT

  Ref<T> Lock() const { return Ref<T>(p_.lock()); }
  operator Ref<T>() const { return Lock(); }  // NOLINT

  Ref<T> operator->() const { return Lock(); }
  T* get() const { return Lock().get(); }
  bool IsNil() const { return p_.expired(); }
  explicit operator bool() const { return !p_.expired(); }
  void Reset() { p_.reset(); }

  // Downcast; nil when the object is gone or of another class.
  template <class U>
  Ref<U> As() const {
    return Lock().template As<U>();
  }

 private:
  std::weak_ptr<T> p_;
};

}  // namespace pf
