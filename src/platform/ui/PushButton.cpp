/*
 * Wraps a QPushButton so that a click and a call of Push take the same path to Action, and tells
 * the window which button is default or cancel.
 */
#include "platform/ui/PushButton.h"

#include <QPushButton>

#include "platform/ui/Window.h"

namespace pf {

QWidget* PushButton::CreateWidget(QWidget* parent) {
  b_ = new QPushButton(parent);
  // In a dialog Qt would otherwise let a focused button take over as the default one.
  b_->setAutoDefault(false);
  QObject::connect(b_, &QPushButton::clicked, [this] { Push(); });
  return b_;
}

void PushButton::SetCaption(const std::string& s) {
  caption_ = s;
  // "&" is text, as in the other controls, never a mnemonic.
  b_->setText(QString::fromStdString(s).replace('&', "&&"));
}

void PushButton::SetDefault(bool b) {
  default_ = b;
  b_->setDefault(b);
  Win().SetDefaultButton(b ? this : nullptr);
}

void PushButton::SetCancel(bool b) {
  cancel_ = b;
  Win().SetCancelButton(b ? this : nullptr);
}

void PushButton::Push() {
  Raise("Action", [&] { Event_Action(); });
}

void PushButton::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
