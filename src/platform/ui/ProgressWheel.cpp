/*
 * Paints eight grey spokes and turns them with a timer that starts when the widget is shown and
 * stops when it is hidden.
 */
#include "platform/ui/ProgressWheel.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>

namespace pf {
namespace {

class Wheel : public QWidget {
 public:
  explicit Wheel(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // Eight steps of 100 ms make one turn in about 0.8 seconds.
      step_ = (step_ + 1) % 8;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0 - 1;
    for (int i = 0; i < 8; ++i) {
      const double a = (i * 45.0) * M_PI / 180.0;
      // Shades run from 60 (dark) to 228: at step_ 0, spoke 7 gets 60 + 7 * 24. Adding 8 keeps the
      // remainder from going negative when i is below step_.
      const int shade = 60 + ((i - step_ + 8) % 8) * 24;
      p.setPen(QPen(QColor(shade, shade, shade), std::max(1.0, r / 4)));
      p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 0.45,
                 c + QPointF(std::cos(a), std::sin(a)) * r);
    }
  }

 private:
  QTimer timer_;
  int step_ = 0;
};

}  // namespace

QWidget* ProgressWheel::CreateWidget(QWidget* parent) {
  auto* w = new Wheel(parent);
  w->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return w;
}

}  // namespace pf
