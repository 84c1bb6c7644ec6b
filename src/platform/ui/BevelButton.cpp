#include "platform/ui/BevelButton.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "platform/ui/Picture.h"

namespace pf {
namespace {

constexpr int kGap = 4;     // between icon and caption
constexpr int kMargin = 4;  // inside the bevel, each side
constexpr int kArrowRoom = 9;
constexpr int kSmallestIcon = 12;  // below this an icon beside a caption is a blur

// Draws the menu arrow of a button with a menu and tells the control about new sizes.
class BevelWidget : public QToolButton {
 public:
  BevelWidget(BevelButton& b, QWidget* parent) : QToolButton(parent), b_(b) {}
  bool menuArrow = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QToolButton::paintEvent(e);
    if (!menuArrow) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal x = width() - kArrowRoom + 1, y = height() / 2.0 - 1;
    QPainterPath path;
    path.moveTo(x, y);
    path.lineTo(x + 6, y);
    path.lineTo(x + 3, y + 3.5);
    path.closeSubpath();
    p.fillPath(path, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                     QPalette::ButtonText));
  }
  void resizeEvent(QResizeEvent* e) override {
    QToolButton::resizeEvent(e);
    b_.UpdateLook();
  }

 private:
  BevelButton& b_;
};

}  // namespace

QWidget* BevelButton::CreateWidget(QWidget* parent) {
  b_ = new BevelWidget(*this, parent);
  b_->setFocusPolicy(Qt::NoFocus);
  b_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b_->setAutoRaise(false);
  SetTabStop(false);
  QObject::connect(b_, &QToolButton::clicked, [this] { Push(); });
  return b_;
}

void BevelButton::SetCaption(const std::string& s) {
  caption_ = s;
  b_->setText(QString::fromStdString(s).replace('&', "&&"));
  UpdateLook();
}

void BevelButton::SetIcon(const std::string& pictureName) {
  SetIcon(Picture::Open(pictureName));
}

void BevelButton::SetIcon(const Ref<Picture>& pic) {
  iconSize_ = pic ? QSize(pic->Width(), pic->Height()) : QSize();
  b_->setIcon(pic ? pic->Icon() : QIcon());
  UpdateLook();
}

void BevelButton::SetHasMenu(bool b) {
  hasMenu_ = b;
  UpdateLook();
}

bool BevelButton::CaptionHidden() const {
  return b_->toolButtonStyle() == Qt::ToolButtonIconOnly && !caption_.empty();
}

void BevelButton::UpdateLook() {
  if (!b_) return;
  auto* w = static_cast<BevelWidget*>(b_);
  w->menuArrow = hasMenu_;
  const bool icon = iconSize_.isValid() && !b_->icon().isNull();
  Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly;
  QSize shown = iconSize_;
  if (icon && caption_.empty()) {
    style = Qt::ToolButtonIconOnly;
  } else if (icon) {
    // A caption is never given up for the icon: the icon shrinks to the room the caption
    // leaves, or goes when that room is too small to make it out.
    const QFontMetrics m(b_->font());
    const int room = Width() - 2 * kMargin - kGap -
                     m.horizontalAdvance(QString::fromStdString(caption_)) -
                     (hasMenu_ ? kArrowRoom : 0);
    if (room >= iconSize_.width()) {
      style = Qt::ToolButtonTextBesideIcon;
    } else if (room >= kSmallestIcon) {
      style = Qt::ToolButtonTextBesideIcon;
      shown = iconSize_.scaled(room, room, Qt::KeepAspectRatio);
    }
  }
  if (icon) b_->setIconSize(shown);
  b_->setToolButtonStyle(style);
  b_->update();
}

void BevelButton::FontChanged(const QFont& font) {
  Control::FontChanged(font);
  UpdateLook();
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
    MenuItem* chosen = rows_.PopUp(Widget());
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
