#include "platform/ui/GroupBox.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>

namespace pf {
namespace {

// The caption on its own line and the frame right under it, as the layouts place their
// controls: a control 17 px below the group's top is inside the frame with a 10 px caption.
// (The style's own group box leaves a wider gap, and its top line runs through such
// controls.)
class GroupWidget : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  int FrameTop() const { return title().isEmpty() ? 0 : QFontMetrics(font()).height() + 1; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawn here: styles put their own margin above the frame.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor window = palette().color(QPalette::Window);
    p.setPen(window.darker(isEnabled() ? 135 : 115));
    p.setBrush(window.darker(103));
    p.drawRoundedRect(QRectF(rect().adjusted(0, FrameTop(), 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5),
                      2, 2);
    if (title().isEmpty()) return;
    style()->drawItemText(&p, QRect(0, 0, width(), FrameTop()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
  }
};

}  // namespace

QWidget* GroupBox::CreateWidget(QWidget* parent) {
  g_ = new GroupWidget(parent);
  g_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return g_;
}

void GroupBox::SetCaption(const std::string& s) {
  caption_ = s;
  g_->setTitle(QString::fromStdString(s).replace('&', "&&"));
}

}  // namespace pf
