/*
 * Checks the icon the X server holds for live windows, not what Qt reports about them. A helper
 * runs xprop on a window id and rebuilds images from the printed numbers; the test shows a program
 * window and a message box, then compares each one's 32-pixel icon with the application picture
 * drawn at that size.
 */
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ExampleWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Picture.h"
#include "support/RunUntil.h"

namespace {

// The _NET_WM_ICON property of window `id` as the X server holds it: for each size, width,
// height, then that many ARGB pixels.
std::map<int, QImage> NetWmIcons(WId id) {
  QProcess xprop;
  xprop.start("xprop", {"-id", QString::number(id), "-notype", "-f", "_NET_WM_ICON", "32c",
                        " = $0+\n", "_NET_WM_ICON"});
  // EXPECT, since gtest's ASSERT macros return without a value and can't be used in a function
  // that returns one.
  EXPECT_TRUE(xprop.waitForFinished(10000));
  const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
  std::vector<uint32_t> v;
  const qsizetype eq = out.indexOf(" = ");
  // No value printed gives an empty map, which the caller sees as a missing size.
  if (eq < 0) return {};
  for (const QString& n : out.mid(eq + 3).split(',', Qt::SkipEmptyParts))
    v.push_back(n.trimmed().toUInt());
  std::map<int, QImage> icons;
  // For example, 1,1,7,2,1,8,9 gives a 1x1 image from 7, then a 2x1 image from 8 and 9.
  for (size_t i = 0; i + 2 <= v.size();) {
    const int w = static_cast<int>(v[i]), h = static_cast<int>(v[i + 1]);
    i += 2;
    // A bad size or a cut-off block ends the walk, because the next header can't be located;
    // images already read are kept.
    if (w <= 0 || h <= 0 || i + static_cast<size_t>(w) * h > v.size()) break;
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, v[i++]);
    icons[w] = img;
  }
  return icons;
}

// The windows of the program and Qt's own dialogs carry the application's icon for the
// window manager, drawn at the sizes it asks for.
TEST(WindowIconXTest, EveryWindowCarriesTheApplicationIcon) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X server could start";
  if (QStandardPaths::findExecutable("xprop").isEmpty())
    GTEST_SKIP() << "xprop (x11-utils) is not installed";
  pf::Application app;
  auto ours = pf::Picture::Open("QuorvinIcon.png");
  ASSERT_TRUE(ours);
  // QImage equality also compares formats, so both sides must be ARGB32.
  const QImage expected =
      ours->Icon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);

  auto window = pf::NewWindow<example::ExampleWindow>();
  QMessageBox box(QMessageBox::Information, "Quorvin", "text");
  box.show();
  const std::map<const char*, QWidget*> shown = {{"window", window->TopWidget()},
                                                 {"message box", &box}};
  for (const auto& [what, widget] : shown) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(test::RunUntil([&] { return widget->windowHandle()->isExposed(); }));
    const std::map<int, QImage> icons = NetWmIcons(widget->winId());
    ASSERT_TRUE(icons.count(32)) << "sizes: " << icons.size();
    // Two blank images would compare equal; the colour count rules that out.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) colours.insert(icons.at(32).pixel(x, y));
    EXPECT_GT(colours.size(), 12);
    EXPECT_EQ(icons.at(32), expected);
  }
  window->Close();
}

}  // namespace
