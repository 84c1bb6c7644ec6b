/*
 * Shows a check box whose widget paints its own caption, and turns the widget's toggled signal
 * into Action.
 */
#include "platform/ui/CheckBox.h"

#include <QCheckBox>

#include "platform/ui/CaptionButton.h"

namespace pf {
namespace {
using BoxWidget = CaptionButton<QCheckBox, QStyle::CE_CheckBox, QStyle::SE_CheckBoxIndicator>;
}  // namespace

QWidget* CheckBox::CreateWidget(QWidget* parent) {
  b_ = new BoxWidget(parent);
  // toggled fires only on a change, so SetValue with the value already shown raises nothing.
  QObject::connect(b_, &QCheckBox::toggled,
                   [this](bool) { Raise("Action", [&] { Event_Action(); }); });
  return b_;
}

void CheckBox::SetCaption(const std::string& s) {
  caption_ = s;
  static_cast<BoxWidget*>(b_)->SetCaption(QString::fromStdString(s));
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
