// The render tests' main: a private X server first, then the application on it through xcb,
// with no desktop declared, as on a bare X session.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/SkipCode.h"
#include "support/XvfbDisplay.h"

int main(int argc, char** argv) {
  test::XvfbDisplay x;
  if (!x.Ok()) {
    std::printf("render tests skipped: no X server could start (%s)\n", x.Failure().c_str());
    return test::kSkipCode;
  }
  setenv("DISPLAY", x.Display().c_str(), 1);
  setenv("XAUTHORITY", x.AuthFile().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  for (const char* v :
       {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
        "GNOME_DESKTOP_SESSION_ID", "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY", "QT_STYLE_OVERRIDE"})
    unsetenv(v);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return test::SkipAware(RUN_ALL_TESTS());
}
