#include "platform/ui/RadioButton.h"

#include <QRadioButton>

#include "platform/ui/Window.h"

namespace pf {

QWidget* RadioButton::CreateWidget(QWidget* parent) {
  b_ = new QRadioButton(parent);
  // Every control is a sibling in the content area, so Qt's own exclusivity would span the
  // whole window.
  b_->setAutoExclusive(false);
  QObject::connect(b_, &QRadioButton::toggled, [this](bool on) { Toggled(on); });
  // A second click on the selected button leaves it selected.
  QObject::connect(b_, &QRadioButton::clicked, [this](bool on) {
    if (!on) b_->setChecked(true);
  });
  return b_;
}

void RadioButton::Toggled(bool on) {
  if (!on) return;
  for (Control* c : Win().Controls()) {
    auto* r = dynamic_cast<RadioButton*>(c);
    if (r && r != this && r->Container() == Container() && r->Value()) r->SetValue(false);
  }
  Raise("Action", [&] { Event_Action(); });
}

void RadioButton::SetCaption(const std::string& s) {
  caption_ = s;
  b_->setText(QString::fromStdString(s).replace('&', "&&"));
}

bool RadioButton::Value() const {
  return b_->isChecked();
}
void RadioButton::SetValue(bool v) {
  b_->setChecked(v);
}

void RadioButton::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
