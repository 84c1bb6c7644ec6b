#pragma once

#include "platform/ui/Control.h"

namespace pf {

// A spinning busy wheel; it turns while it is shown.
class ProgressWheel : public Control {
 protected:
  QWidget* CreateWidget(QWidget* parent) override;
};

}  // namespace pf
