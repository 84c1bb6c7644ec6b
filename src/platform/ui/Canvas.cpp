/*
 * Turns the paint and mouse events of a plain widget into the canvas's own events. The widget
 * remembers whether the pointer is inside and hands enter, leave, move and drag to Pointer as a
 * kind from 0 to 3, which raises the matching event. Painting runs through PaintNow, which lays
 * down the backdrop before the Paint handler draws over it.
 */
#include "platform/ui/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

namespace pf {
namespace {

class Surface : public QWidget {
 public:
  Surface(Canvas& c, QWidget* parent) : QWidget(parent), c_(c) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override { c_.PaintNow(*this); }
  void enterEvent(QEnterEvent*) override { Cross(true); }
  void leaveEvent(QEvent*) override { Cross(false); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    // Under X the press grabs the pointer and the leave comes only at the release: while the
    // button is held the pointer's own position tells when it leaves and comes back.
    if (e->buttons()) Cross(rect().contains(p));
    // Mouse tracking delivers moves without a button too: those are kind 2, and a move with any
    // button held is a drag, kind 3.
    c_.Pointer(e->buttons() ? 3 : 2, p.x(), p.y());
  }

 private:
  // Drops repeats, so enter and exit alternate. A drag out of the widget raises the exit at once;
  // the leave that comes at the release finds inside_ already false and raises nothing.
  void Cross(bool inside) {
    if (inside == inside_) return;
    inside_ = inside;
    c_.Pointer(inside ? 0 : 1, 0, 0);
  }

  Canvas& c_;
  bool inside_ = false;
};

}  // namespace

QWidget* Canvas::CreateWidget(QWidget* parent) {
  auto* w = new Surface(*this, parent);
  w->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return w;
}

void Canvas::SetBackdrop(const Ref<Picture>& pic) {
  backdrop_ = pic;
  Refresh();
}

void Canvas::PaintNow(QWidget& w) {
  QPainter p(&w);
  if (backdrop_) p.drawPixmap(0, 0, backdrop_->PixmapFor(w.devicePixelRatioF()));
  Graphics g(p, w.width(), w.height());
  Raise("Paint", [&] { Event_Paint(g); });
}

void Canvas::Pointer(int kind, int x, int y) {
  switch (kind) {
    case 0:
      Raise("MouseEnter", [&] { Event_MouseEnter(); });
      break;
    case 1:
      Raise("MouseExit", [&] { Event_MouseExit(); });
      break;
    case 2:
      Raise("MouseMove", [&] { Event_MouseMove(x, y); });
      break;
    default:
      Raise("MouseDrag", [&] { Event_MouseDrag(x, y); });
      break;
  }
}

void Canvas::Event_Paint(Graphics& g) {
  if (Paint) Paint(g);
}
void Canvas::Event_MouseEnter() {
  if (MouseEnter) MouseEnter();
}
void Canvas::Event_MouseExit() {
  if (MouseExit) MouseExit();
}
void Canvas::Event_MouseMove(int x, int y) {
  if (MouseMove) MouseMove(x, y);
}
void Canvas::Event_MouseDrag(int x, int y) {
  if (MouseDrag) MouseDrag(x, y);
}

}  // namespace pf
