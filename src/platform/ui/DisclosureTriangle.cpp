/*
 * Draws a small triangle button and holds whether it is open. A click runs SetValue with the
 * opposite value, which stores it, copies it to the widget for painting, asks for a repaint and
 * then raises Action. Since w_ is null until CreateWidget has run, a change of value needs the
 * widget first.
 */
#include "platform/ui/DisclosureTriangle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

namespace pf {
namespace {

// A filled triangle about 9 px across, pointing right when closed and down when open.
class TriangleWidget : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  bool open = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const qreal half = 4.5, depth = 7;  // a 9 px base, 7 px from base to tip
    QPainterPath path;
    if (open) {
      path.moveTo(c.x() - half, c.y() - depth / 2);
      path.lineTo(c.x() + half, c.y() - depth / 2);
      path.lineTo(c.x(), c.y() + depth / 2);
    } else {
      // With the centre at (8, 8), the base runs from (4.5, 3.5) to (4.5, 12.5) and the tip is at
      // (11.5, 8).
      path.moveTo(c.x() - depth / 2, c.y() - half);
      path.lineTo(c.x() + depth / 2, c.y());
      path.lineTo(c.x() - depth / 2, c.y() + half);
    }
    path.closeSubpath();
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlpha(isDown() ? 255 : isEnabled() ? 190 : 80);
    p.fillPath(path, fill);
  }
};

}  // namespace

QWidget* DisclosureTriangle::CreateWidget(QWidget* parent) {
  auto* t = new TriangleWidget(parent);
  t->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  QObject::connect(t, &QAbstractButton::clicked, [this] { SetValue(!value_); });
  w_ = t;
  return t;
}

void DisclosureTriangle::SetValue(bool v) {
  // Setting the present value again ends here, so an Action handler that does so cannot start a
  // loop.
  if (v == value_) return;
  value_ = v;
  static_cast<TriangleWidget*>(w_)->open = v;
  w_->update();
  Raise("Action", [&] { Event_Action(); });
}

void DisclosureTriangle::Event_Action() {
  if (Action) Action();
}

}  // namespace pf
