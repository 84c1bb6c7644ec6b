#pragma once

#include <string>

#include "platform/core/Exceptions.h"
#include "platform/ui/Window.h"

namespace pf {

// A window's accessor for one control, looked up by name: `ListBox1->AddRow("x")`. Once the
// window has closed (its controls are gone) every use raises NilObjectException, and
// Exists() answers false: the way holders test whether a window is still open.
template <class T>
class ControlRef {
 public:
  ControlRef(Window* w, const char* name) : w_(w), name_(name) {}
  T* get() const { return dynamic_cast<T*>(w_->ControlNamed(name_)); }
  bool Exists() const { return get() != nullptr; }
  T& operator*() const { return Get(); }
  T* operator->() const { return &Get(); }
  T& Get() const {
    T* c = get();
    if (!c) throw NilObjectException();
    return *c;
  }

 private:
  Window* w_;
  const char* name_;
};

// The accessor of a control array: `PopupMenuOption(3)`.
template <class T>
class ControlArrayRef {
 public:
  ControlArrayRef(Window* w, const char* name) : w_(w), name_(name) {}
  T* get(int index) const { return dynamic_cast<T*>(w_->ControlNamed(name_, index)); }
  T& operator()(int index) const {
    T* c = get(index);
    if (!c) throw NilObjectException();
    return *c;
  }

 private:
  Window* w_;
  const char* name_;
};

}  // namespace pf

// Declares a window's accessor for the control `Name` of class `Type`.
#define PF_CONTROL(Type, Name)  \
  ::pf::ControlRef<Type> Name { \
    this, #Name                 \
  }
// Declares the accessor of the control array `Name`; elements are added with index i.
#define PF_ARRAY(Type, Name)         \
  ::pf::ControlArrayRef<Type> Name { \
    this, #Name                      \
  }
