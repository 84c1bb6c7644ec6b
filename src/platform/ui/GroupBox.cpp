#include "platform/ui/GroupBox.h"

#include <QGroupBox>

namespace pf {

QWidget* GroupBox::CreateWidget(QWidget* parent) {
  g_ = new QGroupBox(parent);
  g_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return g_;
}

void GroupBox::SetCaption(const std::string& s) {
  caption_ = s;
  g_->setTitle(QString::fromStdString(s).replace('&', "&&"));
}

}  // namespace pf
