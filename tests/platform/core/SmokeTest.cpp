/*
 * Checks that the Qt event loop delivers a timer within the limit.
 */
#include <QTimer>

#include <gtest/gtest.h>

#include "support/RunUntil.h"

TEST(Smoke, EventLoopRuns) {
  bool fired = false;
  QTimer::singleShot(10, [&] { fired = true; });
  EXPECT_TRUE(test::RunUntil([&] { return fired; }, 1000));
}
