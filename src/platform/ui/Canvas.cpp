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
  void enterEvent(QEnterEvent*) override { c_.Pointer(0, 0, 0); }
  void leaveEvent(QEvent*) override { c_.Pointer(1, 0, 0); }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint();
    c_.Pointer(e->buttons() ? 3 : 2, p.x(), p.y());
  }

 private:
  Canvas& c_;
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
