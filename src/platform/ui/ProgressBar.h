#pragma once

#include "platform/ui/Control.h"

class QProgressBar;

namespace pf {

// A progress bar; Maximum 0 shows a busy bar.
class ProgressBar : public Control {
 public:
  int Value() const { return value_; }
  void SetValue(int v);
  int Maximum() const { return max_; }
  void SetMaximum(int m);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QProgressBar* p_ = nullptr;
  int value_ = 0;
  int max_ = 100;
};

}  // namespace pf
