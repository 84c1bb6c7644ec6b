// One QApplication per test binary, on the xcb platform of an Xvfb server of its own. When no
// X server can start, nothing here could be tried: the binary says why and ends as skipped.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/SkipCode.h"
#include "support/XvfbDisplay.h"

int main(int argc, char** argv) {
  test::XvfbDisplay x;
  if (!x.Ok()) {
    std::printf("skipped: no X server could start (%s)\n", x.Failure().c_str());
    return test::kSkipCode;
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("XAUTHORITY", x.AuthFile().c_str(), 1);
  qputenv("QT_QPA_PLATFORM", "xcb");
  // No desktop declared: what a bare X session shows.
  unsetenv("XDG_CURRENT_DESKTOP");
  int rc = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    rc = test::SkipAware(RUN_ALL_TESTS());
  }
  return rc;
}
