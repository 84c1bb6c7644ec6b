/*
 * Shows progress in a QProgressBar, keeping value_ as given and clamping only what is drawn.
 */
#include "platform/ui/ProgressBar.h"

#include <QProgressBar>

namespace pf {

QWidget* ProgressBar::CreateWidget(QWidget* parent) {
  p_ = new QProgressBar(parent);
  p_->setTextVisible(false);
  p_->setRange(0, max_);
  p_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return p_;
}

void ProgressBar::SetValue(int v) {
  value_ = v;
  // While the maximum is 0 the value is only stored; SetMaximum draws it once the maximum is
  // positive.
  if (max_ > 0) p_->setValue(std::clamp(v, 0, max_));
}

void ProgressBar::SetMaximum(int m) {
  max_ = std::max(0, m);
  p_->setRange(0, max_);
  if (max_ > 0) p_->setValue(std::clamp(value_, 0, max_));
}

}  // namespace pf
