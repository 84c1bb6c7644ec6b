// The scrap window's URL list reordered with a real pointer on an X server.
#include <QAbstractItemView>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsProfile.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"
#include "windows/scrap/ScrapWindow.h"

namespace {

// Skips the test before the profile is set up when the platform is not xcb or the pointer cannot
// be driven, since a synthetic drag would then reach no window.
class ScrapDragX : public windows_test::WindowsProfile {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
    if (!mouse.Ok()) GTEST_SKIP() << "no XTEST (libXtst) for the pointer";
    WindowsProfile::SetUp();
    ScrapWindow::Install();
  }
  test::XTestPointer mouse;
};

// The row's rectangle is in viewport coordinates, so the point is mapped to the screen for the
// pointer. The part is a fraction of the row's height: 0.2 of a 20 pixel row is 4 pixels below its
// top.
QPoint RowPoint(pf::ListBox& l, int row, double part) {
  auto& v = *static_cast<QAbstractItemView*>(l.Widget());
  const QRect r = v.visualRect(v.model()->index(row, 0));
  return v.viewport()->mapToGlobal(QPoint(r.left() + 20, r.top() + int(r.height() * part)));
}

std::vector<std::string> Rows(const pf::ListBox& l) {
  std::vector<std::string> rows;
  for (int r = 0; r < l.ListCount(); ++r) rows.push_back(l.Cell(r, 0));
  return rows;
}

// Rows dragged inside the list move there and add nothing; a text dropped afterwards is taken.
TEST_F(ScrapDragX, RowsDraggedInsideTheListMoveThere) {
  auto w = myglobal::MG_NewScrapWindow().As<ScrapWindow>();
  ASSERT_TRUE(w);
  w->SetLeft(20);
  w->SetTop(40);
  w->Show();
  // The pointer acts on what is on screen, so the window must be exposed before the drag.
  ASSERT_TRUE(test::RunUntil([&] { return w->TopWidget()->windowHandle()->isExposed(); }));
  pf::ListBox& list = *w->ListBox1;
  for (const char* u : {"http://d/1", "http://d/2", "http://d/3", "http://d/4"})
    w->MP_ReadDownloadList(u);
  list.SetSelected(1, true);
  list.SetSelected(3, true);
  // The press lands on selected row 3, so row 1 travels with it. Releasing in the upper fifth of
  // row 0 inserts both before it, in their old order: 2, 4, 1, 3.
  ASSERT_TRUE(mouse.Drag(RowPoint(list, 3, 0.5), RowPoint(list, 0, 0.2)));
  ASSERT_TRUE(test::RunUntil([&] { return list.Cell(0, 0) == "http://d/2"; }));
  EXPECT_EQ(Rows(list),
            (std::vector<std::string>{"http://d/2", "http://d/4", "http://d/1", "http://d/3"}));
  EXPECT_EQ(list.SelCount(), 2);
  // The mark may be cleared later than the rows move, so it is waited for.
  EXPECT_TRUE(test::RunUntil([&] { return !w->p_DragCheck; }));
  w->MP_ReadDownloadList("http://d/5");
  EXPECT_EQ(list.ListCount(), 5);
}

}  // namespace
