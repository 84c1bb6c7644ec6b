#pragma once

#include <QBasicTimer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace pf {

class ListBox;

// The list box's widget: a view of its model (rows read as they are shown), drawn through the
// list's paint events, with cell clicks and row drags.
class ListView : public QTreeView {
 public:
  ListView(ListBox& list, QWidget* parent);
  int RowHeight() const;
  // The width the columns share: the viewport's, or while it has not been laid out (before
  // the first show) what the control's own width leaves inside the frame.
  int ContentWidth() const;

 protected:
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void drawRow(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override;
  void mousePressEvent(QMouseEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  // A drag of the list's own rows that may reorder it.
  bool OwnReorder(const QDropEvent& e) const;
  // The gap before which rows dropped at `pos` land: above or below the row under it by its
  // half, the end below the last row.
  int GapAt(const QPoint& pos) const;
  void ShowGap(int gap);
  // A tick of an own drag: the rows scroll while the pointer is held near the upper or lower
  // edge, inside the rows or just outside them, and the gap follows the pointer.
  void EdgeScroll();

  ListBox& list_;
  int dropGap_ = -1;  // where the drop indicator is drawn; -1 none
  QBasicTimer edgeTimer_;
  int edgeTicks_ = 0;  // ticks spent scrolling at an edge: the longer, the faster
};

class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(ListBox& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                        const QModelIndex& idx) const override;

 private:
  ListBox& list_;
};

}  // namespace pf
