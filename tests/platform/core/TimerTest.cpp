/*
 * Runs pf::Timer against real, short delays and counts how often its action is called. The tests
 * set the action and the period, arm the timer with SetMode, then wait in RunUntil for the
 * expected firing. Where one firing too many would be the failure, RunFor lets more time pass
 * before the count is checked. The actions capture the tests' locals by reference, so they share
 * the counters with the checks.
 */
#include "platform/core/Timer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QElapsedTimer>

#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "support/RunUntil.h"

namespace {

TEST(Timer, SingleFiresOnceAndIsOffBeforeItsAction) {
  pf::Timer t;
  int fired = 0;
  int modeInAction = -1;
  t.Action = [&] {
    ++fired;
    modeInAction = t.Mode();
  };
  t.SetPeriod(10);
  t.SetMode(pf::Timer::kSingle);
  ASSERT_TRUE(test::RunUntil([&] { return fired == 1; }, 2000));
  // Six periods of 10 ms pass here, so a timer that kept repeating would push the count above 1.
  test::RunFor(60);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(modeInAction, pf::Timer::kOff);
  EXPECT_EQ(t.Mode(), pf::Timer::kOff);
}

TEST(Timer, MultipleRepeatsUntilTurnedOffFromItsAction) {
  pf::Timer t;
  int fired = 0;
  t.Action = [&] {
    if (++fired == 3) t.SetMode(pf::Timer::kOff);
  };
  t.SetPeriod(5);
  t.SetMode(pf::Timer::kMultiple);
  ASSERT_TRUE(test::RunUntil([&] { return fired == 3; }, 2000));
  test::RunFor(50);
  EXPECT_EQ(fired, 3);
}

TEST(Timer, ArmingSingleAgainRestartsTheCountdown) {
  pf::Timer t;
  QElapsedTimer clock;
  qint64 firedAt = -1;
  t.Action = [&] { firedAt = clock.elapsed(); };
  t.SetPeriod(300);
  clock.start();
  t.SetMode(pf::Timer::kSingle);
  test::RunFor(100);
  ASSERT_EQ(firedAt, -1);
  // Measured from the second arming: a countdown that was not restarted would fire about 200 ms
  // after this point and miss the bound of 290. The 10 ms below the period are slack for a
  // slightly early firing.
  qint64 rearmedAt = clock.elapsed();
  t.SetMode(pf::Timer::kSingle);
  ASSERT_TRUE(test::RunUntil([&] { return firedAt >= 0; }, 2000));
  EXPECT_GE(firedAt - rearmedAt, 290);
}

TEST(Timer, NewPeriodActsAtTheNextArming) {
  pf::Timer t;
  int fired = 0;
  t.Action = [&] { ++fired; };
  t.SetPeriod(400);
  t.SetMode(pf::Timer::kSingle);
  t.SetPeriod(5);  // the running countdown keeps its 400 ms
  test::RunFor(100);
  EXPECT_EQ(fired, 0);
  t.Reset();
  // About 300 ms of the old countdown would be left, more than the 200 ms allowed, so only the new
  // 5 ms period can pass.
  EXPECT_TRUE(test::RunUntil([&] { return fired == 1; }, 200));
}

TEST(Timer, OwnerMayDestroyTheTimerInsideItsAction) {
  auto t = std::make_unique<pf::Timer>();
  int fired = 0;
  t->Action = [&] {
    ++fired;
    // Kept as the last statement, because the lambda and its captures may go away with the timer
    // that holds them.
    t.reset();
  };
  t->SetPeriod(5);
  t->SetMode(pf::Timer::kMultiple);
  ASSERT_TRUE(test::RunUntil([&] { return fired == 1; }, 2000));
  test::RunFor(50);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(t, nullptr);
}

TEST(Timer, ActionNeverReentersWhileANestedLoopRuns) {
  pf::Timer t;
  int depth = 0, maxDepth = 0, fired = 0;
  t.Action = [&] {
    ++fired;
    // A second entry during the RunFor below would find depth at 1 and record 2.
    maxDepth = std::max(maxDepth, ++depth);
    if (fired == 1) test::RunFor(80);  // as a modal dialog would
    --depth;
  };
  t.SetPeriod(5);
  t.SetMode(pf::Timer::kMultiple);
  ASSERT_TRUE(test::RunUntil([&] { return fired >= 3; }, 2000));
  t.SetMode(pf::Timer::kOff);
  EXPECT_EQ(maxDepth, 1);
}

TEST(Timer, SubclassEventAndErrorsInTheAction) {
  struct Counting : pf::Timer {
    int n = 0;
    void Event_Action() override {
      // Counted before the throw, so firings that fail are counted too.
      ++n;
      throw pf::RuntimeException();
    }
  } t;
  std::vector<std::string> shown;
  pf::ScopedMsgBoxSink sink([&](const std::string& s) { shown.push_back(s); });
  t.SetPeriod(1);
  t.SetMode(pf::Timer::kMultiple);
  ASSERT_TRUE(test::RunUntil([&] { return t.n >= 2; }, 2000));  // an error does not stop it
  t.SetMode(pf::Timer::kOff);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "Timer Error<Action>");
}

}  // namespace
