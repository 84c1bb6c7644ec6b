#pragma once

#include "platform/ui/Control.h"

namespace pf {

// A line: horizontal when wider than tall.
class Separator : public Control {
 protected:
  QWidget* CreateWidget(QWidget* parent) override;
};

}  // namespace pf
