#include "platform/ui/DisclosureTriangle.h"

#include <QToolButton>

namespace pf {

QWidget* DisclosureTriangle::CreateWidget(QWidget* parent) {
  b_ = new QToolButton(parent);
  b_->setAutoRaise(true);
  b_->setArrowType(Qt::RightArrow);
  b_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  QObject::connect(b_, &QToolButton::clicked, [this] { SetValue(!value_); });
  return b_;
}

void DisclosureTriangle::SetValue(bool v) {
  if (v == value_) return;
  value_ = v;
  b_->setArrowType(v ? Qt::DownArrow : Qt::RightArrow);
  Raise("Action", [&] { Event_Action(); });
}

void DisclosureTriangle::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
