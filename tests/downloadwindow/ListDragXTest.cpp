// Rows dragged with a real pointer on an X server: inside the queue list they move there,
// onto another window they go out as text.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "XListFixture.h"
#include "downloadwindow/ItemStore.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"

namespace {

class DragWindow : public DownloadWindow {
 public:
  using DownloadWindow::MP_URLhokan;
  using DownloadWindow::p_DragCheck;
};

class ListDragX : public XListFixture<DragWindow> {
 protected:
  // A point of row `row`'s band, `part` of its height down (below the last row: the end).
  static QPoint Global(pf::ListBox& l, int row, double part) {
    QAbstractItemView& v = View(l);
    const int rows = v.model()->rowCount();
    QRect r = v.visualRect(v.model()->index(std::min(row, rows - 1), 0));
    if (row >= rows) r.translate(0, r.height() * (row - rows + 1));
    return v.viewport()->mapToGlobal(QPoint(r.left() + 20, r.top() + int(r.height() * part)));
  }
  void Drag(const QPoint& from, const QPoint& to) { EXPECT_TRUE(mouse_.Drag(from, to)); }
  static std::vector<std::string> Column(pf::ListBox& l, int column) {
    std::vector<std::string> out;
    for (int r = 0; r < l.ListCount(); ++r) out.push_back(l.Cell(r, column));
    return out;
  }
  static std::vector<std::string> Selected(pf::ListBox& l) {
    std::vector<std::string> out;
    for (int r : l.SelectedRows()) out.push_back(l.Cell(r, 0));
    return out;
  }
};

std::vector<std::string> Urls(std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (int n : numbers) out.push_back("http://h/" + std::to_string(n));
  return out;
}

TEST_F(ListDragX, RowsDraggedInsideTheQueueMoveThereWithTheirRecords) {
  auto w = Shown(20);
  std::string text = "http://h/current\r";
  for (int i = 0; i < 8; ++i) text += "http://h/" + std::to_string(i) + "\r";
  w->MP_ReadDownloadList(text, "", false);
  pf::ListBox& list = *w->ListBox1;
  std::map<std::string, std::string> keys;
  for (int r = 0; r < list.ListCount(); ++r) keys[list.Cell(r, 0)] = list.Cell(r, 1);
  int ended = 0;
  const auto watch = list.DragEnded;
  list.DragEnded = [&] {
    watch();
    ++ended;
  };

  struct Case {
    const char* name;
    std::vector<int> selected;  // rows selected before the press
    int pressed;                // the row the pointer takes
    int gap;                    // the row before which it lets go (the count for the end)
    double part;                // where in that row's band
    std::vector<std::string> after;
  } cases[] = {
      {"one row to the top", {5}, 5, 0, 0.2, Urls({5, 0, 1, 2, 3, 4, 6, 7})},
      {"several rows to the end", {1, 3, 4}, 3, 8, 0.5, Urls({5, 1, 4, 6, 7, 0, 2, 3})},
      {"several rows to the top", {2, 6}, 6, 0, 0.1, Urls({4, 2, 5, 1, 6, 7, 0, 3})},
      {"one row down, between two", {0}, 0, 3, 0.3, Urls({2, 5, 4, 1, 6, 7, 0, 3})},
      {"one row to the end", {0}, 0, 8, 0.5, Urls({5, 4, 1, 6, 7, 0, 3, 2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.SetListIndex(-1);
    for (int r : c.selected) list.SetSelected(r, true);
    const std::vector<std::string> dragged = Selected(list);
    const int before = ended;
    Drag(Global(list, c.pressed, 0.5), Global(list, c.gap, c.part));
    ASSERT_TRUE(test::RunUntil([&] { return ended == before + 1; }));
    EXPECT_EQ(Column(list, 0), c.after);
    for (int r = 0; r < list.ListCount(); ++r) EXPECT_EQ(list.Cell(r, 1), keys[list.Cell(r, 0)]);
    EXPECT_EQ(Selected(list), dragged);  // in their order, still selected
    EXPECT_FALSE(w->p_DragCheck);
    EXPECT_EQ(w->EditField1->Text(), "http://h/current");
  }

  // The next item is the new row 0, with its own record.
  const std::string next = list.Cell(0, 0);
  w->EditField1->SetText("");
  ASSERT_TRUE(w->MP_URLhokan());
  EXPECT_EQ(w->EditField1->Text(), next);
  EXPECT_EQ(w->p_StageIndex, keys[next]);
  EXPECT_EQ(w->p_ListInfo->Lookup(ItemStore::Key(keys[next], 0), std::string()), next);
  EXPECT_EQ(list.ListCount(), 7);
}

TEST_F(ListDragX, RowsDraggedOntoAnotherWindowGoOutAsText) {
  auto w = Shown(20);
  auto other = Shown(560);
  w->MP_ReadDownloadList("http://h/current\rhttp://h/0\rhttp://h/1\rhttp://h/2", "", false);
  other->MP_ReadDownloadList("http://o/current\rhttp://o/0", "", false);
  pf::ListBox& list = *w->ListBox1;
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  Drag(Global(list, 2, 0.5), Global(*other->ListBox1, 1, 0.5));
  ASSERT_TRUE(test::RunUntil([&] { return other->ListBox1->ListCount() == 3; }));
  EXPECT_EQ(Column(*other->ListBox1, 0),
            (std::vector<std::string>{"http://o/0", "http://h/0", "http://h/2"}));
  EXPECT_EQ(Column(list, 0), Urls({0, 1, 2}));
  EXPECT_TRUE(test::RunUntil([&] { return !w->p_DragCheck; }));

  // Inside the cookie list, both cells of a row go with it.
  pf::ListBox& cookies = *w->CookieListBox;
  w->SegmentedControl1->SetValue(2);
  for (const char* u : {"a", "b", "c"})
    cookies.AddRow(std::vector<std::string>{std::string("http://") + u, std::string(u) + "=1"});
  cookies.SetListIndex(2);
  Drag(Global(cookies, 2, 0.5), Global(cookies, 0, 0.2));
  ASSERT_TRUE(test::RunUntil([&] { return cookies.Cell(0, 0) == "http://c"; }));
  EXPECT_EQ(Column(cookies, 1), (std::vector<std::string>{"c=1", "a=1", "b=1"}));
}

}  // namespace
