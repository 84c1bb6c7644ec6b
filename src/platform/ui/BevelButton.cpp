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
  // Always at the picture's own size: a shrunk icon is resampled and blurs.
  if (pic) b_->setIconSize(iconSize_);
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
  if (icon && caption_.empty()) {
    style = Qt::ToolButtonIconOnly;
  } else if (icon) {
    const QFontMetrics m(b_->font());
    const int need = 2 * kMargin + iconSize_.width() + kGap +
                     m.horizontalAdvance(QString::fromStdString(caption_)) +
                     (hasMenu_ ? kArrowRoom : 0);
    style = need <= Width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
  }
  b_->setToolButtonStyle(style);
  // The caption the button has no room for is its help text, unless it has one of its own.
  if (HelpTag().empty())
    b_->setToolTip(CaptionHidden()
                       ? "<qt>" + QString::fromStdString(caption_).toHtmlEscaped() + "</qt>"
                       : QString());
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
