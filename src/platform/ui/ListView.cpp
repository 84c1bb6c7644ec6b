#include "platform/ui/ListView.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimerEvent>

#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"

namespace pf {
namespace {

QColor Rgb(uint32_t c) {
  return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
}

// The selection of a list without the focus.
const QColor kMutedSelection(0xD4, 0xD4, 0xD4);

// A drag held near an edge scrolls a row a tick, a row more every kEdgeSpeedUp ticks.
constexpr int kEdgeInterval = 100;
constexpr int kEdgeSpeedUp = 10;

}  // namespace

ListView::ListView(ListBox& list, QWidget* parent) : QTreeView(parent), list_(list) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->hide();
  setItemDelegate(new CellDelegate(list, this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int ListView::RowHeight() const {
  if (model() && model()->rowCount() > 0) {
    const int h = visualRect(model()->index(0, 0)).height();
    if (h > 0) return h;
  }
  return fontMetrics().height() + 4;
}

int ListView::ContentWidth() const {
  if (isVisible()) return viewport()->width();
  const QMargins m = viewportMargins();
  return std::max(0, width() - 2 * frameWidth() - m.left() - m.right());
}

bool ListView::event(QEvent* e) {
  const bool done = QTreeView::event(e);
  if (e->type() == QEvent::Paint && hasFocus()) {
    // The frame shows the focus; the viewport draws the ring's inner line.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  return done;
}

bool ListView::viewportEvent(QEvent* e) {
  const bool done = QTreeView::viewportEvent(e);
  // A scroll bar coming or going changes the viewport alone.
  if (e->type() == QEvent::Resize) list_.ApplyWidths();
  return done;
}

void ListView::focusInEvent(QFocusEvent* e) {
  QTreeView::focusInEvent(e);
  update();
}

void ListView::focusOutEvent(QFocusEvent* e) {
  QTreeView::focusOutEvent(e);
  update();
}

void ListView::drawRow(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const {
  if (list_.AlternateRows() && idx.row() % 2 == 1)
    p->fillRect(QRect(0, opt.rect.y(), viewport()->width(), opt.rect.height()),
                Rgb(ListBox::kStripeColour));
  QTreeView::drawRow(p, opt, idx);
}

void ListView::paintEvent(QPaintEvent* e) {
  QTreeView::paintEvent(e);
  // The rows below the last one get their stripe and their background event too.
  QPainter p(viewport());
  const int n = model()->rowCount();
  const int rh = RowHeight();
  int y = n > 0 ? visualRect(model()->index(n - 1, 0)).bottom() + 1 : 0;
  for (int row = n; y < viewport()->height(); ++row, y += rh) {
    if (list_.AlternateRows() && row % 2 == 1)
      p.fillRect(0, y, viewport()->width(), rh, Rgb(ListBox::kStripeColour));
    for (int c = 0; c < model()->columnCount(); ++c) {
      if (isColumnHidden(c) || columnWidth(c) == 0) continue;
      p.save();
      p.translate(columnViewportPosition(c), y);
      p.setClipRect(0, 0, columnWidth(c), rh);
      Graphics g(p, columnWidth(c), rh);
      list_.Raise("CellBackgroundPaint",
                  [&] { return list_.Event_CellBackgroundPaint(g, row, c); });
      p.restore();
    }
  }
  if (hasFocus()) {
    p.setPen(palette().color(QPalette::Active, QPalette::Highlight));
    p.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
  }
  if (dropGap_ >= 0) {
    const int y = dropGap_ < n ? visualRect(model()->index(dropGap_, 0)).top()
                  : n > 0      ? visualRect(model()->index(n - 1, 0)).bottom() + 1
                               : 0;
    p.fillRect(0, std::max(0, y - 1), viewport()->width(), 2,
               palette().color(QPalette::Active, QPalette::Highlight));
  }
}

void ListView::resizeEvent(QResizeEvent* e) {
  QTreeView::resizeEvent(e);
  list_.ApplyWidths();
}

void ListView::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const QModelIndex idx = indexAt(pos);
  if (idx.isValid() && e->button() == Qt::LeftButton) {
    const QRect r = visualRect(idx);
    if (list_.Raise("CellClick", [&] {
          return list_.Event_CellClick(idx.row(), idx.column(), pos.x() - r.left(),
                                       pos.y() - r.top());
        }))
      return;
  }
  QTreeView::mousePressEvent(e);
}

void ListView::startDrag(Qt::DropActions) {
  // Never the view's own drag: a move it finished would remove the rows once more.
  const QModelIndex idx = currentIndex();
  const QPointer<ListView> self = this;
  if (idx.isValid()) list_.DragRowOut(idx.row());
  if (self) ShowGap(-1);
}

bool ListView::OwnReorder(const QDropEvent& e) const {
  return e.source() == this && list_.Reorders() && (e.possibleActions() & Qt::MoveAction);
}

int ListView::GapAt(const QPoint& pos) const {
  // The row at the pointer's height, wherever across the list it is.
  int x = 0;
  for (int c = 0; c < model()->columnCount(); ++c)
    if (!isColumnHidden(c) && columnWidth(c) > 0) {
      x = columnViewportPosition(c) + columnWidth(c) / 2;
      break;
    }
  const QModelIndex idx = indexAt(QPoint(x, pos.y()));
  if (!idx.isValid()) return pos.y() < 0 ? 0 : model()->rowCount();
  const QRect r = visualRect(idx);
  return pos.y() < r.center().y() ? idx.row() : idx.row() + 1;
}

void ListView::ShowGap(int gap) {
  if (gap == dropGap_) return;
  dropGap_ = gap;
  viewport()->update();
}

void ListView::dragEnterEvent(QDragEnterEvent* e) {
  if (OwnReorder(*e))
    dragMoveEvent(e);
  else
    QTreeView::dragEnterEvent(e);
}

void ListView::dragMoveEvent(QDragMoveEvent* e) {
  if (!OwnReorder(*e)) {
    QTreeView::dragMoveEvent(e);
    return;
  }
  const QPoint pos = e->position().toPoint();
  ShowGap(GapAt(pos));
  e->setDropAction(Qt::MoveAction);
  e->accept();
  if (hasAutoScroll() && !edgeTimer_.isActive()) {
    edgeTicks_ = 0;
    edgeTimer_.start(kEdgeInterval, this);
  }
}

void ListView::timerEvent(QTimerEvent* e) {
  if (e->timerId() == edgeTimer_.timerId())
    EdgeScroll();
  else
    QTreeView::timerEvent(e);
}

void ListView::EdgeScroll() {
  // Not Qt's auto-scroll: it follows the move events of its own drop handling, which own
  // drags bypass, and it stops once the pointer leaves the rows. The pointer is read here.
  if (state() != DraggingState) {
    edgeTimer_.stop();
    return;
  }
  const QRect area = viewport()->rect();
  const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
  const int inner = autoScrollMargin(), outer = 2 * autoScrollMargin();
  const bool across = pos.x() >= area.left() - outer && pos.x() <= area.right() + outer;
  int direction = 0;
  if (across && pos.y() >= area.top() - outer && pos.y() < area.top() + inner)
    direction = -1;
  else if (across && pos.y() > area.bottom() - inner && pos.y() <= area.bottom() + outer)
    direction = 1;
  QScrollBar& bar = *verticalScrollBar();
  const int before = bar.value();
  if (direction != 0)
    bar.setValue(before + direction * (1 + edgeTicks_ / kEdgeSpeedUp) * bar.singleStep());
  if (bar.value() == before) {
    edgeTicks_ = 0;
    return;
  }
  ++edgeTicks_;
  // The rows moved under a pointer that did not: the drop lands where it now points.
  if (area.contains(pos)) ShowGap(GapAt(pos));
}

void ListView::scrollContentsBy(int dx, int dy) {
  QTreeView::scrollContentsBy(dx, dy);
  // The rows are drawn afresh, not moved: the focus ring's inner line lies on the viewport's
  // own edges, not on a row, and a moved copy of it would stay behind.
  viewport()->update();
}

void ListView::dragLeaveEvent(QDragLeaveEvent* e) {
  ShowGap(-1);
  // An own drag goes on just outside the rows, where the edge still scrolls them: the view
  // stays in its dragging state, which Qt's leave would end.
  if (edgeTimer_.isActive() && state() == DraggingState) {
    e->accept();
    return;
  }
  QTreeView::dragLeaveEvent(e);
}

void ListView::dropEvent(QDropEvent* e) {
  if (!OwnReorder(*e)) {
    QTreeView::dropEvent(e);
    return;
  }
  edgeTimer_.stop();
  ShowGap(-1);
  // The only drop that the list takes as a move: its rows stay its own.
  e->setDropAction(Qt::MoveAction);
  e->accept();
  list_.DropOwnRows(GapAt(e->position().toPoint()));
}

void CellDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt,
                         const QModelIndex& idx) const {
  const int row = idx.row(), col = idx.column();
  const QRect r = opt.rect;
  p->save();
  p->translate(r.topLeft());
  p->setClipRect(0, 0, r.width(), r.height());
  Graphics bg(*p, r.width(), r.height());
  const bool ownBackground = list_.Raise(
      "CellBackgroundPaint", [&] { return list_.Event_CellBackgroundPaint(bg, row, col); });
  p->restore();

  QStyleOptionViewItem o(opt);
  const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
  if (view && !view->hasFocus()) {
    o.palette.setColor(QPalette::Highlight, kMutedSelection);
    o.palette.setColor(QPalette::HighlightedText, o.palette.color(QPalette::Text));
  }
  if (ownBackground) {
    o.state &= ~QStyle::State_Selected;
    o.features &= ~QStyleOptionViewItem::Alternate;
    o.backgroundBrush = Qt::NoBrush;
  }
  // A handler's own text goes on a layer of its own, laid over the cell once the style has
  // drawn the cell's background: drawn straight on, the background would cover it.
  const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
  QImage layer((QSizeF(r.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  QPainter lp(&layer);
  lp.setFont(p->font());
  lp.setPen(p->pen());
  Graphics tg(lp, r.width(), r.height());
  const int baseline = (r.height() + lp.fontMetrics().ascent() - lp.fontMetrics().descent()) / 2;
  const bool ownText = list_.Raise(
      "CellTextPaint", [&] { return list_.Event_CellTextPaint(tg, row, col, 2, baseline); });
  lp.end();
  if (ownText) {
    initStyleOption(&o, idx);
    o.text.clear();
    if (view && !view->hasFocus()) o.palette.setColor(QPalette::Highlight, kMutedSelection);
    if (ownBackground) o.state &= ~QStyle::State_Selected;
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    p->drawImage(r.topLeft(), layer);
    return;
  }
  if (tg.ForeColorSet()) {
    const QColor qc = Rgb(tg.ForeColor());
    o.palette.setColor(QPalette::Text, qc);
    o.palette.setColor(QPalette::HighlightedText, qc);
  }
  QStyledItemDelegate::paint(p, o, idx);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                                    const QModelIndex& idx) const {
  if (!list_.Editable(idx.column())) return nullptr;
  return QStyledItemDelegate::createEditor(parent, opt, idx);
}

}  // namespace pf
