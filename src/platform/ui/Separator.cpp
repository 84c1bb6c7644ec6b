/*
 * Draws one line through the middle of its widget in the palette's Mid colour and stays out of the
 * tab order.
 */
#include "platform/ui/Separator.h"

#include <QPainter>
#include <QWidget>

namespace pf {
namespace {

class Line : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    // A square counts as horizontal; 100 by 5 draws at y = 2.
    if (width() >= height())
      p.drawLine(0, height() / 2, width(), height() / 2);
    else
      p.drawLine(width() / 2, 0, width() / 2, height());
  }
};

}  // namespace

QWidget* Separator::CreateWidget(QWidget* parent) {
  auto* w = new Line(parent);
  w->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return w;
}

}  // namespace pf
