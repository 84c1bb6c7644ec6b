// A drag of rows by a real pointer on an X server, whose window closes or the quit comes while
// the button is still held, ends there; what runs after the drag finds the list alive, and tells
// no end to a window that has closed.
#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Application.h"
#include "platform/ui/NestedLoops.h"
#include "platform/ui/Ui.h"
#include "support/RunUntil.h"
#include "support/XTestPointer.h"

namespace {

class RowsWindow : public pf::Window {
 public:
  PF_CONTROL(pf::ListBox, List1);
  int ended = 0;

 protected:
  void Layout() override { ApplyFrame({.title = "rows", .width = 300, .height = 240}); }
  void CreateControls() override {
    add<pf::ListBox>("List1", {10, 10, 280, 200}).with([this](pf::ListBox& l) {
      l.SetEnableDrag(true);
      for (const char* r : {"http://h/a", "http://h/b", "http://h/c"}) l.AddRow(r);
      l.DragRow = [](pf::DragItem& d, int row) {
        d.SetText("row " + std::to_string(row));
        return true;
      };
      l.DragEnded = [this] { ++ended; };
    });
  }
};

TEST(NestedLoopsX, ADragEndsWhenItsWindowClosesOrTheQuitComes) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  test::XTestPointer mouse;
  if (!mouse.Ok()) GTEST_SKIP() << "no XTEST (libXtst) for the pointer";
  for (const std::string how : {"the window's close", "the quit"}) {
    SCOPED_TRACE(how);
    pf::Application app;
    auto w = pf::NewWindow<RowsWindow>();
    w->SetLeft(40);
    w->SetTop(40);
    w->Show();
    ASSERT_TRUE(test::RunUntil([&] { return w->TopWidget()->windowHandle()->isExposed(); }));
    auto& view = *static_cast<QAbstractItemView*>(w->List1->Widget());
    QPointer<QWidget> alive = &view;
    const QPoint from = view.viewport()->mapToGlobal(
        view.visualRect(view.model()->index(0, 0)).center());
    mouse.Move(from);
    QTest::qWait(50);
    mouse.Press();
    // The pointer goes on moving, button held, until the drag runs; then the window closes.
    bool asked = false;
    int step = 0;
    QTimer steps;
    steps.setInterval(30);
    QObject::connect(&steps, &QTimer::timeout, [&] {
      if (asked) return;
      if (pf::NestedLoops::Count() == 0) {
        mouse.Move(from + QPoint(0, 6 * ++step));
        return;
      }
      asked = true;
      if (how == "the quit")
        app.Quit(0);
      else
        w->Close();
    });
    steps.start();
    const bool ended = test::RunUntil([&] { return asked && pf::NestedLoops::Count() == 0; }, 10000);
    mouse.Release();
    ASSERT_TRUE(ended) << "still in the drag, button held";
    // The quit closes the window once the drag has returned: its end is told as any other.
    EXPECT_EQ(w->ended, how == "the quit" ? 1 : 0);
    ASSERT_TRUE(test::RunUntil([&] { return !w->IsOpen(); }));
    if (how == "the quit") {
      EXPECT_TRUE(test::RunUntil([&] { return app.Finished(); }));
    }
    EXPECT_TRUE(test::RunUntil([&] { return alive.isNull(); }));  // freed once it was over
  }
}

}  // namespace
