// One QApplication per test binary, on the xcb platform of an Xvfb server of its own. When no
// X server can start the tests run offscreen and skip what needs X (platformName() != "xcb").
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/XvfbDisplay.h"

int main(int argc, char** argv) {
  test::XvfbDisplay x;
  if (x.Ok()) {
    setenv("DISPLAY", x.Display().c_str(), 1);
    setenv("XAUTHORITY", x.AuthFile().c_str(), 1);
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    std::fprintf(stderr, "no X server: %s; the X tests skip\n", x.Failure().c_str());
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // No desktop declared: what a bare X session shows.
  unsetenv("XDG_CURRENT_DESKTOP");
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    rc = RUN_ALL_TESTS();
  }
  return rc;
}
