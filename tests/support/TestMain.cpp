// One QApplication per test binary, headless unless the caller chose a platform.
#include <QApplication>

#include <gtest/gtest.h>

#include "support/SkipCode.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return test::SkipAware(RUN_ALL_TESTS());
}
