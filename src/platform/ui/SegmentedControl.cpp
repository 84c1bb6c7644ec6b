/*
 * Shows a row of checkable tool buttons and keeps one selected index over them. Clicks and
 * SetValue both end in Select, which stores the index and sets the checks before it raises Action,
 * so a handler already reads the new Value.
 */
#include "platform/ui/SegmentedControl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "platform/core/Exceptions.h"

namespace pf {

QWidget* SegmentedControl::CreateWidget(QWidget* parent) {
  box_ = new QWidget(parent);
  auto* l = new QHBoxLayout(box_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  box_->setFocusPolicy(Qt::NoFocus);
  return box_;
}

void SegmentedControl::AddItem(const std::string& caption) {
  auto* b = new QToolButton(box_);
  b->setText(QString::fromStdString(caption).replace('&', "&&"));
  b->setCheckable(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  const int index = ItemCount();
  // Segments are only appended, so the index captured here stays right.
  QObject::connect(b, &QToolButton::clicked, [this, index] { Select(index, true); });
  buttons_.push_back(b);
  box_->layout()->addWidget(b);
  HookInput(b);
}

std::string SegmentedControl::Item(int i) const {
  if (i < 0 || i >= ItemCount()) throw OutOfBoundsException();
  return buttons_[static_cast<size_t>(i)]->text().toStdString();
}

void SegmentedControl::SetValue(int index) {
  if (index < -1 || index >= ItemCount()) throw OutOfBoundsException();
  Select(index, false);
}

void SegmentedControl::Select(int index, bool fromClick) {
  const bool changed = index != selected_;
  selected_ = index;
  // Clicking the selected segment makes Qt uncheck it, so every button is set again. setChecked
  // does not emit clicked, so this causes no second Select.
  for (int i = 0; i < ItemCount(); ++i) buttons_[static_cast<size_t>(i)]->setChecked(i == index);
  if ((changed || fromClick) && index >= 0) Raise("Action", [&] { Event_Action(index); });
}

void SegmentedControl::Event_Action(int index) {
  if (Action) Action(index);
}

}  // namespace pf
