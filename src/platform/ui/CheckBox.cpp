#include "platform/ui/CheckBox.h"

#include <QCheckBox>

namespace pf {

QWidget* CheckBox::CreateWidget(QWidget* parent) {
  b_ = new QCheckBox(parent);
  QObject::connect(b_, &QCheckBox::toggled,
                   [this](bool) { Raise("Action", [&] { Event_Action(); }); });
  return b_;
}

void CheckBox::SetCaption(const std::string& s) {
  caption_ = s;
  b_->setText(QString::fromStdString(s).replace('&', "&&"));
}

bool CheckBox::Value() const {
  return b_->isChecked();
}
void CheckBox::SetValue(bool v) {
  b_->setChecked(v);
}

void CheckBox::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
