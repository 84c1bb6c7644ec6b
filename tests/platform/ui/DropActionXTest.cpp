// A drag that another program's widget starts, offering a move and a copy, dropped through the
// X server's drag protocol on a window and on a list that take text.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Ui.h"
#include "support/RunUntil.h"

namespace {

class TextDropWindow : public pf::Window {
 public:
  PF_CONTROL(pf::ListBox, List1);
  std::vector<std::string> got;

 protected:
  void Layout() override { ApplyFrame({.title = "drops", .width = 300, .height = 240}); }
  void CreateControls() override {
    add<pf::ListBox>("List1", {10, 10, 280, 100}).with([this](pf::ListBox& l) {
      l.AcceptTextDrop();
      l.DropObject = [this](pf::DragItem& d, int) { got.push_back("list " + d.Text()); };
    });
    AcceptTextDrop();
  }
  void Event_DropObject(pf::DragItem& d, int) override { got.push_back("window " + d.Text()); }
};

// Drags text from `source` to the global point `to` as a user would, the pointer moving over
// it and the button let go there; the action QDrag::exec reports.
Qt::DropAction DragTo(QWidget& source, QPoint to) {
  QWindow* from = source.windowHandle();
  const QPoint start(20, 20);
  QTest::mousePress(from, Qt::LeftButton, {}, start);
  auto* drag = new QDrag(&source);
  auto* mime = new QMimeData;
  mime->setText("http://127.0.0.1/dragged.bin");
  drag->setMimeData(mime);
  const QPoint end = from->mapFromGlobal(to);
  int step = 0;
  QTimer steps;
  steps.setInterval(30);
  QObject::connect(&steps, &QTimer::timeout, [&] {
    ++step;
    if (step <= 4) {
      QTest::mouseMove(from, start + (end - start) * step / 4);
    } else if (step == 8) {
      QTest::mouseRelease(from, Qt::LeftButton, {}, end);
      steps.stop();
    } else {
      QTest::mouseMove(from, end + QPoint(step % 2, 0));
    }
  });
  steps.start();
  return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

TEST(DropActionXTest, ADragOfferingAMoveIsDroppedAsACopy) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  pf::Application app;
  QWidget source;
  source.setGeometry(0, 0, 120, 120);
  source.show();
  auto w = pf::NewWindow<TextDropWindow>();
  w->Show();
  w->SetLeft(300);
  w->SetTop(200);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w->Content()->window()));
  QTest::qWait(200);
  struct Case {
    const char* name;
    QWidget* target;
    const char* got;
  } cases[] = {
      {"the window", w->Content(), "window http://127.0.0.1/dragged.bin"},
      {"the list", w->List1->Widget(), "list http://127.0.0.1/dragged.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->got.clear();
    const QPoint to = c.target->mapToGlobal(QPoint(c.target->width() / 2, c.target->height() - 20));
    EXPECT_EQ(DragTo(source, to), Qt::CopyAction);
    EXPECT_EQ(w->got, std::vector<std::string>{c.got});
  }
  w->Close();
}

}  // namespace
