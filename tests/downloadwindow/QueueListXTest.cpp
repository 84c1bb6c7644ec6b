// The queue list as a user drives it on an X server without a compositor: what the screen
// shows is what the list's records say after every wheel step, drag, drop and removal, a drag
// held at an edge scrolls, and the keys that remove rows go on with the next row.
#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "XListFixture.h"
#include "app/S_Menu.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/MenuItem.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"

namespace {

class QueueWindow : public DownloadWindow {
 public:
  using DownloadWindow::ListBox1_ConstructContextualMenu;
  using DownloadWindow::ListBox1_ContextualMenuAction;
};

class QueueListX : public XListFixture<QueueWindow> {
 protected:
  static QPoint RowPoint(pf::ListBox& l, int row, double part = 0.5) {
    QAbstractItemView& v = View(l);
    const QRect r = v.visualRect(v.model()->index(row, 0));
    return v.viewport()->mapToGlobal(QPoint(r.left() + 20, r.top() + int(r.height() * part)));
  }
  // Fills the queue behind the current item with rows "http://h/<n>".
  static void Fill(DownloadWindow& w, int rows) {
    std::string text = "http://h/current\r";
    for (int i = 0; i < rows; ++i) text += "http://h/" + std::to_string(i) + "\r";
    w.MP_ReadDownloadList(text, "", false);
  }
  static std::vector<std::string> Column(pf::ListBox& l) {
    std::vector<std::string> out;
    for (int r = 0; r < l.ListCount(); ++r) out.push_back(l.Cell(r, 0));
    return out;
  }

  // What the X server shows of the list (frame, rows and scroll bar), as the user sees it.
  static QImage OnScreen(pf::ListBox& l) {
    QWidget& widget = *l.Widget();
    const QPoint at = widget.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The list drawn afresh from its records, with nothing of an earlier frame.
  static QImage Fresh(pf::ListBox& l) {
    return l.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The screen settles on the fresh drawing once the list has painted and flushed.
  static ::testing::AssertionResult ShowsItsRecords(pf::ListBox& l, const char* after) {
    QImage shown, fresh;
    const bool same = test::RunUntil(
        [&] {
          shown = OnScreen(l);
          fresh = Fresh(l);
          return shown == fresh;
        },
        3000);
    if (same) return ::testing::AssertionSuccess();
    int first = -1;
    for (int y = 0; y < shown.height() && first < 0; ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != fresh.pixel(x, y)) {
          first = y;
          break;
        }
    return ::testing::AssertionFailure()
           << "after " << after << " the screen differs from the records from y=" << first;
  }
  // Each row is painted in the band the view gives it, with the text of its own record.
  static void ExpectRowsPaintedInPlace(pf::ListBox& l) {
    QAbstractItemView& v = View(l);
    std::map<int, int> paintedAt;  // row -> viewport y of its cell
    const auto previous = l.CellBackgroundPaint;
    l.CellBackgroundPaint = [&](pf::Graphics& g, int row, int column) {
      if (column == 0) paintedAt[row] = g.Painter().deviceTransform().dy();
      return previous ? previous(g, row, column) : false;
    };
    v.viewport()->grab();
    l.CellBackgroundPaint = previous;
    int shown = 0;
    for (int y = 0; y < v.viewport()->height(); ++y) {
      const QModelIndex i = v.indexAt(QPoint(20, y));
      if (!i.isValid() || v.visualRect(i).top() != y) continue;
      ++shown;
      ASSERT_TRUE(paintedAt.count(i.row())) << "row " << i.row() << " not painted";
      EXPECT_EQ(paintedAt[i.row()], y) << "row " << i.row();
      EXPECT_EQ(i.data().toString().toStdString(), l.Cell(i.row(), 0));
    }
    EXPECT_GT(shown, 0);
  }

  // A script of pointer steps run from a timer, as the drag's own loop takes them; a step
  // answers false to be tried again on the next tick (a hold until something is seen).
  bool Script(std::vector<std::function<bool()>> steps, int timeoutMs = 20000) {
    size_t next = 0;
    QTimer timer;
    timer.setInterval(40);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next < steps.size() && steps[next]()) ++next;
    });
    timer.start();
    const bool ran = test::RunUntil([&] { return next == steps.size(); }, timeoutMs);
    timer.stop();
    test::RunFor(100);
    return ran;
  }
  std::function<bool()> MoveTo(QPoint p) {
    return [this, p] {
      mouse_.Move(p);
      return true;
    };
  }
  std::function<bool()> Press() {
    return [this] {
      mouse_.Press();
      return true;
    };
  }
  std::function<bool()> Release() {
    return [this] {
      mouse_.Release();
      return true;
    };
  }
  // Holds the pointer until `seen` answers true; after some seconds the hold fails and the
  // script goes on, so that the drag ends.
  std::function<bool()> HoldUntil(std::function<bool()> seen, const char* what) {
    auto tries = std::make_shared<int>(0);
    return [seen, what, tries] {
      if (seen()) return true;
      if (++*tries < 150) return false;
      ADD_FAILURE() << "held until " << what << " in vain";
      return true;
    };
  }
  // A click of the wheel over the list, until the list has moved: X may take the first
  // click of a direction to learn where the wheel is.
  bool WheelStep(pf::ListBox& l, int direction) {
    const int at = l.ScrollPosition();
    for (int tries = 0; tries < 3; ++tries) {
      mouse_.Wheel(direction);
      if (test::RunUntil([&] { return l.ScrollPosition() != at; }, 1000))
        return (l.ScrollPosition() > at) == (direction > 0);
    }
    return false;
  }
  // The pointer out of the way: no row shows the hover.
  void Away() {
    mouse_.Move(QPoint(2, 2));
    test::RunFor(50);
  }
  // Where the menu that `open` brings up shows, on the screen; it is closed again at once.
  static QRect MenuShownBy(const std::function<void()>& open) {
    QRect shown;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* menu = QApplication::activePopupWidget();
      if (!menu || !menu->isVisible() || !shown.isNull()) return;
      shown = menu->geometry();
      menu->close();
    });
    look.start();
    open();
    EXPECT_TRUE(test::RunUntil([&] { return !shown.isNull(); }, 5000)) << "no menu";
    return shown;
  }
};

TEST_F(QueueListX, WheelStepsLeaveNothingBehind) {
  auto w = Shown(20);
  Fill(*w, 60);
  pf::ListBox& list = *w->ListBox1;
  mouse_.Move(RowPoint(list, 2));
  mouse_.Press();
  mouse_.Release();
  ASSERT_TRUE(test::RunUntil([&] { return list.Widget()->hasFocus(); }));
  ASSERT_TRUE(ShowsItsRecords(list, "a click"));
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(WheelStep(list, step < 4 ? 1 : -1));
    EXPECT_TRUE(ShowsItsRecords(list, "a wheel step"));
  }
  ExpectRowsPaintedInPlace(list);
}

TEST_F(QueueListX, DragHeldAtAnEdgeScrollsAndDropsThere) {
  auto w = Shown(20);
  Fill(*w, 60);
  pf::ListBox& list = *w->ListBox1;
  QAbstractItemView& v = View(list);
  const QRect area(v.viewport()->mapToGlobal(QPoint(0, 0)), v.viewport()->size());
  const int rows = list.ListCount();

  // Row 1 dragged to the lower edge, held there until the view has scrolled, dropped.
  list.SetListIndex(1);
  const std::string dragged = list.Cell(1, 0);
  const QPoint from = RowPoint(list, 1);
  const QPoint bottom(from.x(), area.bottom() - 3);
  ASSERT_TRUE(Script({MoveTo(from), Press(), MoveTo(from + QPoint(0, 10)),
                      MoveTo(from + QPoint(0, 30)), MoveTo(bottom + QPoint(0, -40)), MoveTo(bottom),
                      HoldUntil([&] { return list.ScrollPosition() >= 10; }, "it scrolled down"),
                      MoveTo(bottom + QPoint(1, 0)), MoveTo(bottom), Release()}));
  ASSERT_TRUE(test::RunUntil([&] { return list.Cell(1, 0) != dragged; }));
  EXPECT_EQ(list.ListCount(), rows);
  // It landed where the pointer let go, among the rows scrolled into view.
  int landed = 0;
  while (landed < rows && list.Cell(landed, 0) != dragged) ++landed;
  ASSERT_GT(landed, 10);
  const QRect band = v.visualRect(v.model()->index(landed, 0));
  const int pointerY = v.viewport()->mapFromGlobal(bottom).y();
  EXPECT_LE(std::abs(band.center().y() - pointerY), 2 * band.height()) << landed;
  Away();
  EXPECT_TRUE(ShowsItsRecords(list, "a drag held at the lower edge"));

  // Just below the list scrolls too; back inside the upper edge it scrolls up to the top.
  list.SetScrollPosition(0);
  const QPoint start = RowPoint(list, 3);
  const QPoint below(start.x(), area.bottom() + 6);
  const QPoint topEdge(start.x(), area.top() + 3);
  ASSERT_TRUE(
      Script({MoveTo(start), Press(), MoveTo(start + QPoint(0, 10)), MoveTo(start + QPoint(0, 30)),
              MoveTo(start + QPoint(0, 40)), MoveTo(below),
              HoldUntil([&] { return list.ScrollPosition() >= 5; }, "below"), MoveTo(topEdge),
              HoldUntil([&] { return list.ScrollPosition() == 0; }, "the top"),
              MoveTo(topEdge + QPoint(1, 0)), MoveTo(topEdge), Release()}));
  Away();
  EXPECT_EQ(list.ListCount(), rows);
  EXPECT_TRUE(ShowsItsRecords(list, "a drag held at the upper edge"));
  ExpectRowsPaintedInPlace(list);
}

TEST_F(QueueListX, DropsFromOutsideAndDragsShowTheRecords) {
  auto w = Shown(20);
  auto other = Shown(560);
  Fill(*w, 30);
  other->MP_ReadDownloadList("http://o/current\rhttp://o/a\rhttp://o/b\rhttp://o/c", "", false);
  pf::ListBox& list = *w->ListBox1;
  pf::ListBox& source = *other->ListBox1;
  // The list has the focus, as after the user's own click on it.
  mouse_.Move(RowPoint(list, 0));
  mouse_.Press();
  mouse_.Release();
  ASSERT_TRUE(test::RunUntil([&] { return list.Widget()->hasFocus(); }));
  std::vector<std::string> expected = Column(list);
  for (int drop = 0; drop < 3; ++drop) {
    SCOPED_TRACE(drop);
    source.SetListIndex(-1);
    for (int r = 0; r < source.ListCount(); ++r) source.SetSelected(r, true);
    for (const std::string& u : Column(source)) expected.push_back(u);
    const int before = list.ListCount();
    ASSERT_TRUE(mouse_.Drag(RowPoint(source, 1), RowPoint(list, list.ScrollPosition() + 1)));
    ASSERT_TRUE(test::RunUntil([&] { return list.ListCount() == before + source.ListCount(); }));
    EXPECT_EQ(Column(list), expected);
    Away();
    EXPECT_TRUE(ShowsItsRecords(list, "a drop from another window"));
    ExpectRowsPaintedInPlace(list);
    // The rows dropped are scrolled into view.
    mouse_.Move(RowPoint(list, list.ScrollPosition() + 1));
    ASSERT_TRUE(WheelStep(list, 1));
    Away();
    EXPECT_TRUE(ShowsItsRecords(list, "a wheel step after a drop"));
  }
  // Rows dragged inside the list after the drops.
  list.SetScrollPosition(0);
  list.SetListIndex(-1);
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  const std::string first = list.Cell(0, 0);
  ASSERT_TRUE(mouse_.Drag(RowPoint(list, 2), RowPoint(list, 6, 0.2)));
  ASSERT_TRUE(test::RunUntil([&] { return list.Cell(0, 0) != first; }));
  Away();
  EXPECT_TRUE(ShowsItsRecords(list, "a drag inside the list"));
  ExpectRowsPaintedInPlace(list);
}

// Backspace, then Backspace and Delete again: each removes the row that took the removed
// one's place, which the contextual menu offers to delete; the screen follows.
TEST_F(QueueListX, RemovalKeysGoOnWithTheNextRow) {
  auto w = Shown(20);
  Fill(*w, 40);
  pf::ListBox& list = *w->ListBox1;
  QAbstractItemView& v = View(list);
  list.SetScrollPosition(10);
  mouse_.Move(RowPoint(list, 12));
  mouse_.Press();
  mouse_.Release();
  ASSERT_TRUE(test::RunUntil([&] { return list.Widget()->hasFocus() && list.ListIndex() == 12; }));
  Away();
  const std::vector<std::pair<Qt::Key, std::string>> presses = {{Qt::Key_Backspace, "http://h/13"},
                                                                {Qt::Key_Backspace, "http://h/14"},
                                                                {Qt::Key_Delete, "http://h/15"}};
  int rows = list.ListCount();
  for (const auto& [key, next] : presses) {
    SCOPED_TRACE(next);
    QTest::keyClick(&v, key);
    EXPECT_EQ(list.ListCount(), --rows);
    ASSERT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.Cell(list.ListIndex(), 0), next);
    EXPECT_EQ(v.currentIndex().row(), list.ListIndex());
    EXPECT_EQ(list.ScrollPosition(), 10);
    pf::MenuItem menu;
    w->ListBox1_ConstructContextualMenu(*w->ListBox1, menu, 0, 0);
    bool offered = false;
    for (int i = 0; i < menu.Count(); ++i)
      offered = offered || menu.Item(i).Text() == S_Menu::SelectionItemDelete();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(ShowsItsRecords(list, "a removal"));
  }
  // The menu's delete goes on in the same way.
  {
    pf::MenuItem chosen("", S_Menu::SelectionItemDelete());
    w->ListBox1_ContextualMenuAction(*w->ListBox1, chosen);
    EXPECT_EQ(list.ListCount(), --rows);
    ASSERT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.Cell(list.ListIndex(), 0), "http://h/16");
  }
  // The last row removed: the one above it goes on.
  list.SetListIndex(list.ListCount() - 1);
  const std::string above = list.Cell(list.ListCount() - 2, 0);
  QTest::keyClick(&v, Qt::Key_Delete);
  ASSERT_EQ(list.SelCount(), 1);
  EXPECT_EQ(list.Cell(list.ListIndex(), 0), above);
  EXPECT_TRUE(ShowsItsRecords(list, "the last row's removal"));
  ExpectRowsPaintedInPlace(list);

  // The cookie list takes both keys too.
  pf::ListBox& cookies = *w->CookieListBox;
  w->SegmentedControl1->SetValue(2);
  for (const char* u : {"a", "b", "c"})
    cookies.AddRow(std::vector<std::string>{std::string("http://") + u, std::string(u) + "=1"});
  cookies.SetListIndex(0);
  QTest::keyClick(cookies.Widget(), Qt::Key_Delete);
  ASSERT_EQ(cookies.SelCount(), 1);
  EXPECT_EQ(cookies.Cell(cookies.ListIndex(), 0), "http://b");
  QTest::keyClick(cookies.Widget(), Qt::Key_Backspace);
  EXPECT_EQ(cookies.ListCount(), 1);
  EXPECT_EQ(cookies.Cell(cookies.ListIndex(), 0), "http://c");
}

// The Menu key's menu opens at the current row, wherever the pointer is; a right click's at
// the pointer.
TEST_F(QueueListX, TheMenuKeyOpensTheMenuAtTheRowAndAClickAtThePointer) {
  responder_.reset();  // the menus themselves, shown
  auto w = Shown(20);
  Fill(*w, 40);
  pf::ListBox& list = *w->ListBox1;
  QAbstractItemView& v = View(list);
  list.SetScrollPosition(10);
  mouse_.Move(RowPoint(list, 12));
  mouse_.Press();
  mouse_.Release();
  ASSERT_TRUE(test::RunUntil([&] { return list.Widget()->hasFocus() && list.ListIndex() == 12; }));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  mouse_.Move(screen.bottomRight() - QPoint(5, 5));
  ASSERT_TRUE(test::RunUntil([&] { return QCursor::pos().x() > screen.width() - 20; }));
  const QRect cell = v.visualRect(v.model()->index(12, 0));
  const QRect row(v.viewport()->mapToGlobal(cell.topLeft()), cell.size());
  const QRect byKey = MenuShownBy([&] { QTest::keyClick(&v, Qt::Key_Menu); });
  EXPECT_TRUE(row.contains(byKey.topLeft())) << "the menu at " << byKey.x() << "," << byKey.y()
                                             << ", the row at " << row.x() << "," << row.y();
  const QPoint at = RowPoint(list, 15);
  mouse_.Move(at);
  const QRect byClick = MenuShownBy([&] { mouse_.RightClick(); });
  EXPECT_EQ(byClick.topLeft(), at);
  EXPECT_FALSE(QApplication::activePopupWidget());
}

}  // namespace
