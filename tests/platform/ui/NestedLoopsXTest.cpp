// A drag of rows by a real pointer on an X server, whose window closes or the quit comes while
// the button is still held, ends there; what runs after the drag finds the list alive, and tells
// no end to a window that has closed.
#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
    const QPoint from =
        view.viewport()->mapToGlobal(view.visualRect(view.model()->index(0, 0)).center());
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
    const bool ended =
        test::RunUntil([&] { return asked && pf::NestedLoops::Count() == 0; }, 10000);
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

class MenusWindow : public pf::Window {
 public:
  PF_CONTROL(pf::ListBox, List1);
  PF_CONTROL(pf::TextField, Field1);
  std::vector<std::string> chosen;

 protected:
  void Layout() override { ApplyFrame({.title = "menus", .width = 300, .height = 240}); }
  void CreateControls() override {
    const auto rows = [](pf::MenuItem& base, int, int) {
      base.AddRow("one");
      base.AddRow("two");
      return true;
    };
    const auto picked = [this](pf::MenuItem& item) {
      chosen.push_back(item.Text());
      return true;
    };
    add<pf::ListBox>("List1", {10, 10, 280, 100}).with([&](pf::ListBox& l) {
      l.AddRow("row");
      l.ConstructContextualMenu = rows;
      l.ContextualMenuAction = picked;
    });
    add<pf::TextField>("Field1", {10, 120, 280, 22}).with([&](pf::TextField& f) {
      f.ConstructContextualMenu = rows;
      f.ContextualMenuAction = picked;
    });
    ConstructContextualMenu = rows;
    ContextualMenuAction = picked;
  }
};

// Each contextual menu, closed by Escape, a click outside or an item, ends its loop; then the
// quit, with a menu bar's menu open, ends the program's run.
TEST(NestedLoopsX, ContextualMenusEndEachWayAndTheQuitFollows) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  test::XTestPointer mouse;
  if (!mouse.Ok()) GTEST_SKIP() << "no XTEST (libXtst) for the pointer";
  pf::Application app;
  app.GetMenuBar()->AddMenu("menu_File", "File");
  app.GetMenuBar()->AppendTo("menu_File", std::make_unique<pf::MenuItem>("menu_One", "One"));
  auto w = pf::NewWindow<MenusWindow>();
  w->SetLeft(40);
  w->SetTop(60);
  w->Show();
  ASSERT_TRUE(test::RunUntil([&] { return w->TopWidget()->windowHandle()->isExposed(); }));
  const auto centre = [](QWidget* x) { return x->mapToGlobal(x->rect().center()); };
  const struct {
    const char* name;
    QPoint at;
  } targets[] = {{"list", centre(w->List1->Widget())},
                 {"field", centre(w->Field1->Widget())},
                 {"window", w->Content()->mapToGlobal(QPoint(150, 200))}};
  const char* ends[] = {"a click outside", "an item", "Escape"};
  for (const auto& t : targets) {
    for (const std::string end : ends) {
      SCOPED_TRACE(std::string(t.name) + ", " + end);
      const size_t before = w->chosen.size();
      mouse.Move(t.at);
      QTest::qWait(30);
      // The menu runs its loop inside the click: it is ended from within, once it shows.
      bool asked = false;
      QTimer poll;
      poll.setInterval(20);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (asked || !menu || !menu->windowHandle() || !menu->windowHandle()->isExposed() ||
            pf::NestedLoops::Count() != 1)
          return;
        asked = true;
        if (end == "Escape") {
          QTest::keyClick(menu, Qt::Key_Escape);
          return;
        }
        mouse.Move(end == "an item"
                       ? menu->mapToGlobal(menu->actionGeometry(menu->actions().at(1)).center())
                       : QPoint(1000, 900));
        mouse.Press();
        mouse.Release();
      });
      poll.start();
      QTest::qWait(100);
      mouse.RightClick();
      ASSERT_TRUE(test::RunUntil([&] { return asked && pf::NestedLoops::Count() == 0; }));
      EXPECT_FALSE(QApplication::activePopupWidget());
      EXPECT_EQ(w->chosen.size(), before + (end == "an item" ? 1 : 0));
      if (end == "an item") {
        EXPECT_EQ(w->chosen.back(), "two");
      }
    }
  }
  // The menu bar's menu runs no loop of its own; the quit closes it.
  auto* bar = w->TopWidget()->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  mouse.Move(bar->mapToGlobal(bar->actionGeometry(bar->actions().at(0)).center()));
  QTest::qWait(30);
  mouse.Press();
  QTest::qWait(30);
  mouse.Release();
  ASSERT_TRUE(test::RunUntil([] { return QApplication::activePopupWidget() != nullptr; }));
  app.Quit(0);
  ASSERT_TRUE(test::RunUntil([&] { return app.Finished(); }));
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_FALSE(w->IsOpen());
}

}  // namespace
