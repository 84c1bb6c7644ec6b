#include "platform/ui/BevelButton.h"

#include <QIcon>
#include <QToolButton>

#include "platform/ui/Picture.h"

namespace pf {

QWidget* BevelButton::CreateWidget(QWidget* parent) {
  b_ = new QToolButton(parent);
  b_->setFocusPolicy(Qt::NoFocus);
  b_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b_->setAutoRaise(false);
  SetTabStop(false);
  QObject::connect(b_, &QToolButton::clicked, [this] { Push(); });
  return b_;
}

void BevelButton::SetCaption(const std::string& s) {
  caption_ = s;
  b_->setText(QString::fromStdString(s).replace('&', "&&"));
  b_->setToolButtonStyle(s.empty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void BevelButton::SetIcon(const std::string& pictureName) {
  SetIcon(Picture::Open(pictureName));
}

void BevelButton::SetIcon(const Ref<Picture>& pic) {
  if (!pic) {
    b_->setIcon(QIcon());
    return;
  }
  b_->setIcon(QIcon(pic->Pixmap()));
  b_->setIconSize(
      pic->Pixmap().size().boundedTo(QSize(std::max(1, Width() - 4), std::max(1, Height() - 4))));
}

void BevelButton::AddRow(const std::string& text) {
  rows_.AddRow(text);
}
void BevelButton::DeleteAllRows() {
  rows_.RemoveAll();
}

void BevelButton::SetValue(bool v) {
  if (v == value_) return;
  value_ = v;
  b_->setCheckable(type_ == 1);
  b_->setChecked(v);
}

void BevelButton::Push() {
  if (hasMenu_) {
    menuValue_ = -1;
    MenuItem* chosen = rows_.PopUp();
    if (!chosen) return;
    for (int i = 0; i < rows_.Count(); ++i)
      if (&rows_.Item(i) == chosen) menuValue_ = i;
  } else if (type_ == 1) {
    SetValue(!value_);
  }
  Raise("Action", [&] { Event_Action(); });
  menuValue_ = -1;  // the chosen row is the Action's alone
}

void BevelButton::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
