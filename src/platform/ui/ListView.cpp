#include "platform/ui/ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"

namespace pf {

ListView::ListView(ListBox& list, QWidget* parent) : QTreeWidget(parent), list_(list) {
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
  if (topLevelItemCount() > 0) {
    const int h = visualItemRect(topLevelItem(0)).height();
    if (h > 0) return h;
  }
  return fontMetrics().height() + 4;
}

void ListView::paintEvent(QPaintEvent* e) {
  QTreeWidget::paintEvent(e);
  // The rows below the last one get their background event too.
  QPainter p(viewport());
  const int n = topLevelItemCount();
  const int rh = RowHeight();
  int y = n > 0 ? visualItemRect(topLevelItem(n - 1)).bottom() + 1 : 0;
  for (int row = n; y < viewport()->height(); ++row, y += rh) {
    for (int c = 0; c < columnCount(); ++c) {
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
}

void ListView::resizeEvent(QResizeEvent* e) {
  QTreeWidget::resizeEvent(e);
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
  QTreeWidget::mousePressEvent(e);
}

void ListView::startDrag(Qt::DropActions actions) {
  const QModelIndex idx = currentIndex();
  if (!idx.isValid()) return;
  if (list_.DragRowOut(idx.row())) return;
  if (dragDropMode() == QAbstractItemView::InternalMove) QTreeWidget::startDrag(actions);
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
  if (ownBackground) {
    o.state &= ~QStyle::State_Selected;
    o.features &= ~QStyleOptionViewItem::Alternate;
    o.backgroundBrush = Qt::NoBrush;
  }
  p->save();
  p->translate(r.topLeft());
  p->setClipRect(0, 0, r.width(), r.height());
  Graphics tg(*p, r.width(), r.height());
  const int baseline = (r.height() + p->fontMetrics().ascent() - p->fontMetrics().descent()) / 2;
  const bool ownText = list_.Raise(
      "CellTextPaint", [&] { return list_.Event_CellTextPaint(tg, row, col, 2, baseline); });
  p->restore();
  if (ownText) {
    initStyleOption(&o, idx);
    o.text.clear();
    if (ownBackground) o.state &= ~QStyle::State_Selected;
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    return;
  }
  if (tg.ForeColorSet()) {
    const uint32_t c = tg.ForeColor();
    const QColor qc((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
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
