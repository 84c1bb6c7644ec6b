// The notice box on a real X server: it opens above the windows, stays above a window the
// program brings forward after it and comes forward again when it grows, never taking the
// keyboard from the window the user types in.
#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include "ExampleWindow.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Application.h"
#include "support/RunUntil.h"

namespace {

// The root window's children from the top of the stack down, as the X server holds them.
std::vector<WId> StackTopDown() {
  QProcess xwininfo;
  xwininfo.start("xwininfo", {"-root", "-children"});
  EXPECT_TRUE(xwininfo.waitForFinished(10000));
  std::vector<WId> ids;
  static const QRegularExpression line(R"(^\s+(0x[0-9a-f]+)\s)");
  for (const QString& l : QString::fromLatin1(xwininfo.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = line.match(l);
    if (m.hasMatch()) ids.push_back(m.captured(1).toULongLong(nullptr, 16));
  }
  return ids;
}

// True when `upper` stands above `lower`.
bool Above(QWidget* upper, QWidget* lower) {
  const std::vector<WId> ids = StackTopDown();
  const auto at = [&](QWidget* w) { return std::find(ids.begin(), ids.end(), w->winId()); };
  return at(upper) != ids.end() && at(lower) != ids.end() && at(upper) < at(lower);
}

QDialog* NoticeBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Notice" && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

TEST(NoticeStackingXTest, TheNoticeStaysAboveWindowsShownAfterItWithoutTheKeyboard) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  if (QStandardPaths::findExecutable("xwininfo").isEmpty())
    GTEST_SKIP() << "xwininfo (x11-utils) is not installed";
  pf::Application app;
  auto first = pf::NewWindow<example::ExampleWindow>();
  first->Show();
  ASSERT_TRUE(test::RunUntil([&] { return first->TopWidget()->windowHandle()->isExposed(); }));

  pf::Notice("stacking", "one refusal");
  QDialog* box = nullptr;
  ASSERT_TRUE(
      test::RunUntil([&] { return (box = NoticeBox()) && box->windowHandle()->isExposed(); }));
  EXPECT_TRUE(test::RunUntil([&] { return Above(box, first->TopWidget()); }));

  // A window the program shows after the notice (a list read's window, a later start's).
  auto later = pf::NewWindow<example::ExampleWindow>();
  later->Show();
  ASSERT_TRUE(test::RunUntil([&] { return later->TopWidget()->windowHandle()->isExposed(); }));
  ASSERT_TRUE(test::RunUntil([&] { return Above(later->TopWidget(), first->TopWidget()); }));
  EXPECT_TRUE(test::RunUntil([&] { return Above(box, later->TopWidget()); }));
  // So is one brought forward again.
  first->Show();
  ASSERT_TRUE(test::RunUntil([&] { return Above(first->TopWidget(), later->TopWidget()); }));
  EXPECT_TRUE(test::RunUntil([&] { return Above(box, first->TopWidget()); }));
  EXPECT_TRUE(test::RunUntil([&] { return first->TopWidget()->isActiveWindow(); }));
  EXPECT_FALSE(box->isActiveWindow());

  // Raised over it by other means (the user's click), it comes forward again as it grows.
  later->TopWidget()->raise();
  ASSERT_TRUE(test::RunUntil([&] { return Above(later->TopWidget(), box); }));
  const int height = box->height();
  pf::Notice("stacking", "one refusal\rtwo refusals");
  EXPECT_TRUE(test::RunUntil([&] { return Above(box, later->TopWidget()); }));
  EXPECT_GT(box->height(), height);
  EXPECT_FALSE(box->isActiveWindow());
  EXPECT_NE(QGuiApplication::focusWindow(), box->windowHandle());

  box->accept();
  later->Close();
  first->Close();
  test::RunFor(50);
}

}  // namespace
