#pragma once

#include "platform/ui/Control.h"

class QFrame;

namespace pf {

// A raised panel that frames other controls; Value 0 normal, 1 pressed.
class Placard : public Control {
 public:
  int Value() const { return value_; }
  void SetValue(int v);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QFrame* f_ = nullptr;
  int value_ = 0;
};

}  // namespace pf
