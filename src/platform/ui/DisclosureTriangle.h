#pragma once

#include <functional>

#include "platform/ui/Control.h"

class QAbstractButton;

namespace pf {

// A disclosure triangle: Value true = open. Action follows every real change of Value.
class DisclosureTriangle : public Control {
 public:
  bool Value() const { return value_; }
  void SetValue(bool v);

  std::function<void()> Action;
  virtual void Event_Action();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QAbstractButton* w_ = nullptr;
  bool value_ = false;
};

}  // namespace pf
