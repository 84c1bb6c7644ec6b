/*
 * Draws the panel as a QFrame that looks raised at Value 0 and sunken at any other value.
 */
#include "platform/ui/Placard.h"

#include <QFrame>

namespace pf {

QWidget* Placard::CreateWidget(QWidget* parent) {
  f_ = new QFrame(parent);
  f_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  f_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return f_;
}

void Placard::SetValue(int v) {
  value_ = v;
  f_->setFrameShadow(v ? QFrame::Sunken : QFrame::Raised);
}

}  // namespace pf
