/*
 * Checks the cooperative threads that run on top of the Qt event loop. Start only schedules a
 * thread; its body begins on a later turn of the loop and gives way at Yield, Sleep or Suspend.
 * Each test therefore starts its threads and then drives the loop with RunUntil or RunFor until
 * the expected state is reached. Bodies and tests share plain local variables, which must outlive
 * the threads that use them.
 */
#include "platform/core/Thread.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "platform/core/Ref.h"
#include "support/RunUntil.h"

namespace {

using States = pf::Thread::States;

// Sets a flag when destroyed: shows that a stack was unwound.
struct Guard {
  bool* flag;
  ~Guard() { *flag = true; }
};

// Shared ownership makes a difference to the lifetime: a started thread held this way runs on
// after the last outside pointer is gone, while one held by value is killed by its destructor.
std::shared_ptr<pf::Thread> MakeThread(std::function<void()> body) {
  auto t = std::make_shared<pf::Thread>();
  t->RunAction = std::move(body);
  return t;
}

TEST(Thread, StartsOnALaterTurnAndInterleavesAtEachYield) {
  std::vector<std::string> log;
  auto a = MakeThread([&] {
    for (int i = 0; i < 3; ++i) {
      log.push_back("a" + std::to_string(i));
      pf::Thread::Yield();
    }
  });
  auto b = MakeThread([&] {
    for (int i = 0; i < 3; ++i) {
      log.push_back("b" + std::to_string(i));
      pf::Thread::Yield();
    }
  });
  a->Start();
  b->Start();
  EXPECT_TRUE(log.empty());
  // The state is already Running although the body has not had a turn yet.
  EXPECT_EQ(a->State(), States::Running);
  ASSERT_TRUE(test::RunUntil(
      [&] { return a->State() == States::NotRunning && b->State() == States::NotRunning; }));
  // The threads take turns in the order of their starts, one step at each yield.
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "b0", "a1", "b1", "a2", "b2"}));
}

TEST(Thread, LoopStaysResponsiveWhileThreadsSleep) {
  int ticks = 0;
  QTimer beat;
  QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
  beat.start(5);
  QElapsedTimer clock;
  clock.start();
  qint64 doneAt[2] = {-1, -1};
  std::vector<std::shared_ptr<pf::Thread>> threads;
  for (int k = 0; k < 2; ++k) {
    // The index is captured by value because it changes with each pass of the loop, while the
    // other variables are shared by reference.
    threads.push_back(MakeThread([&, k] {
      for (int i = 0; i < 4; ++i) pf::Thread::Sleep(30);
      doneAt[k] = clock.elapsed();
    }));
    threads.back()->Start();
  }
  ASSERT_TRUE(test::RunUntil([&] { return doneAt[0] >= 0 && doneAt[1] >= 0; }));
  // Four sleeps of 30 ms take at least 120 ms. Had the threads run one after the other, their ends
  // would lie about 120 ms apart, well over the limit of 60 checked below.
  EXPECT_GE(doneAt[0], 120);
  EXPECT_GE(doneAt[1], 120);
  EXPECT_LT(std::abs(doneAt[1] - doneAt[0]), 60);  // side by side, not one after the other
  EXPECT_GE(ticks, 5);  // a loop blocked by the sleepers would see one beat at most
}

TEST(Thread, StateFollowsTheBody) {
  auto t = MakeThread([] { pf::Thread::Sleep(100); });
  EXPECT_EQ(t->State(), States::NotRunning);
  t->Start();
  ASSERT_TRUE(test::RunUntil([&] { return t->State() == States::Sleeping; }));
  // A sleeping thread still counts as started, so a second Start raises.
  EXPECT_THROW(t->Start(), pf::ThreadAlreadyRunningException);
  ASSERT_TRUE(test::RunUntil([&] { return t->State() == States::NotRunning; }));
  t->Start();  // an ended thread may run again
  EXPECT_EQ(t->State(), States::Running);
  // Ends the second run here, so that it does not go on into later tests.
  t->Kill();
}

TEST(Thread, WakeEndsASleepEarly) {
  bool woke = false;
  auto t = MakeThread([&] {
    pf::Thread::Sleep(10 * 60 * 1000);
    woke = true;
  });
  t->Wake();  // not started: nothing to wake, nothing kept for later
  t->Start();
  ASSERT_TRUE(test::RunUntil([&] { return t->State() == States::Sleeping; }));
  t->Wake();
  ASSERT_TRUE(test::RunUntil([&] { return woke; }));  // far sooner than the ten minutes
}

TEST(Thread, EscapingErrorIsReportedNotCrashed) {
  std::vector<std::string> shown;
  pf::ScopedMsgBoxSink sink([&](const std::string& s) { shown.push_back(s); });
  struct Extractor : pf::Thread {
    void Run() override {
      // The yield gives the other thread its turn first, which is why "Thread Error<Run>" comes
      // before this thread's message in the expected list.
      pf::Thread::Yield();
      pf::Ref<std::string> nil;
      (void)nil->size();
    }
    // The class name goes in front of the message; a plain thread reports itself as "Thread".
    std::string ClassName() const override { return "ExtractorThread"; }
  };
  auto e = std::make_shared<Extractor>();
  auto plain = MakeThread([] { throw std::runtime_error("x"); });
  e->Start();
  plain->Start();
  ASSERT_TRUE(test::RunUntil([&] { return shown.size() == 2; }));
  EXPECT_EQ(shown, (std::vector<std::string>{"Thread Error<Run>", "ExtractorThread Error<Run>"}));
  EXPECT_EQ(e->State(), States::NotRunning);
}

TEST(Thread, KillUnwindsTheStackFromTheLoopFromInsideAndFromAnotherThread) {
  bool unwoundA = false, unwoundB = false, unwoundC = false, pastSleep = false;
  std::shared_ptr<pf::Thread> c;
  auto a = MakeThread([&] {
    // The guard sits on the thread's own stack, so its flag turns true only if the kill really
    // unwinds that stack.
    Guard g{&unwoundA};
    pf::Thread::Sleep(10000);
    pastSleep = true;
  });
  auto b = MakeThread([&] {
    Guard g{&unwoundB};
    // A thread that kills itself does not come back from this call, so the line after it must not
    // run.
    pf::Thread::Current()->Kill();
    pastSleep = true;
  });
  c = MakeThread([&] {
    Guard g{&unwoundC};
    pf::Thread::Sleep(10000);
    pastSleep = true;
  });
  // This thread starts after c, so c already has its guard on the stack when the kill arrives. A
  // thread killed before its first turn would never have built one.
  auto killer = MakeThread([&] { c->Kill(); });
  a->Start();
  b->Start();
  c->Start();
  ASSERT_TRUE(test::RunUntil([&] { return a->State() == States::Sleeping; }));
  a->Kill();
  EXPECT_TRUE(unwoundA);  // at once, from the loop's side
  EXPECT_EQ(a->State(), States::NotRunning);
  killer->Start();
  ASSERT_TRUE(test::RunUntil([&] { return unwoundB && unwoundC; }));
  EXPECT_FALSE(pastSleep);
  EXPECT_EQ(c->State(), States::NotRunning);
}

TEST(Thread, KillBeforeTheFirstTurnNeverRunsTheBody) {
  bool ran = false;
  auto t = MakeThread([&] { ran = true; });
  t->Start();
  t->Kill();
  // Gives the turn that Start scheduled time to come up, so that a body run by mistake would be
  // noticed.
  test::RunFor(30);
  EXPECT_FALSE(ran);
  EXPECT_EQ(t->State(), States::NotRunning);
}

TEST(Thread, DroppedThreadRunsOnAndIsFreedAtItsEnd) {
  struct Worker : pf::Thread {
    bool* finished;
    bool* destroyed;
    Worker(bool* f, bool* d) : finished(f), destroyed(d) {}
    ~Worker() override { *destroyed = true; }
    void Run() override {
      for (int i = 0; i < 5; ++i) pf::Thread::Sleep(5);
      *finished = true;
    }
  };
  bool finished = false, destroyed = false;
  {
    auto w = std::make_shared<Worker>(&finished, &destroyed);
    w->Start();
  }
  // The last outside pointer is gone, but the running thread must keep itself alive until Run
  // ends.
  EXPECT_FALSE(destroyed);
  ASSERT_TRUE(test::RunUntil([&] { return destroyed; }));
  EXPECT_TRUE(finished);
}

// While one thread runs a nested event loop, the others must not get a turn, because they would
// run in the middle of its unfinished step. The flag done ends the other thread once the nested
// loop is over.
TEST(Thread, NestedLoopInsideAThreadDoesNotRunOtherThreads) {
  bool inNested = false;
  bool otherRanDuringNested = false;
  int otherTurns = 0;
  bool done = false;
  auto modal = MakeThread([&] {
    inNested = true;
    test::RunFor(60);  // as a message box shown from a thread would
    inNested = false;
    done = true;
  });
  auto other = MakeThread([&] {
    while (!done) {
      ++otherTurns;
      if (inNested) otherRanDuringNested = true;
      pf::Thread::Yield();
    }
  });
  other->Start();  // first, so it is waiting for its next turn while the nested loop runs
  modal->Start();
  ASSERT_TRUE(test::RunUntil([&] { return other->State() == States::NotRunning; }));
  EXPECT_FALSE(otherRanDuringNested);
  // Without at least one turn of the other thread, the check above would prove nothing.
  EXPECT_GE(otherTurns, 1);
}

TEST(Thread, SleepAndYieldOnTheMainStackRunTheLoop) {
  bool fired = false;
  QTimer::singleShot(5, [&] { fired = true; });
  QElapsedTimer clock;
  clock.start();
  // On the main stack there is no thread to suspend, so Sleep runs the event loop for that time.
  // The 5 ms timer must therefore fire before it returns.
  pf::Thread::Sleep(30);
  EXPECT_GE(clock.elapsed(), 30);
  EXPECT_TRUE(fired);
  pf::Thread::Yield();
  EXPECT_EQ(pf::Thread::Current(), nullptr);
}

TEST(Thread, SuspendHoldsTheThreadUntilResume) {
  int steps = 0;
  auto t = MakeThread([&] {
    ++steps;
    pf::Thread::Current()->Suspend();
    ++steps;
  });
  t->Start();
  ASSERT_TRUE(test::RunUntil([&] { return steps == 1; }));
  // Leaves time for a wrongly scheduled turn, which would raise the count to 2.
  test::RunFor(30);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(t->State(), States::Suspended);
  t->Resume();
  ASSERT_TRUE(test::RunUntil([&] { return t->State() == States::NotRunning; }));
  EXPECT_EQ(steps, 2);
}

TEST(Thread, DefaultStackHoldsLargeFramesAndExceptions) {
  bool ok = false;
  auto t = MakeThread([&] {
    // A frame of 256 KiB must fit on the default stack. The last element is written before the
    // yield and read after it, which shows that the stack keeps its contents while the thread is
    // switched out.
    std::array<char, 256 * 1024> big{};
    big[big.size() - 1] = 1;
    pf::Thread::Yield();
    try {
      throw pf::RuntimeException("inside");
    } catch (const pf::RuntimeException& e) {
      ok = big[big.size() - 1] == 1 && e.Message() == "inside";
    }
  });
  t->Start();
  ASSERT_TRUE(test::RunUntil([&] { return t->State() == States::NotRunning; }));
  EXPECT_TRUE(ok);
}

TEST(Thread, ValueOwnedThreadIsKilledByItsDestructor) {
  // Declared outside the block, because the guard writes to it while the thread's destructor
  // unwinds the stack.
  bool unwound = false;
  {
    pf::Thread t;
    t.RunAction = [&] {
      Guard g{&unwound};
      pf::Thread::Sleep(10000);
    };
    t.Start();
    ASSERT_TRUE(test::RunUntil([&] { return t.State() == States::Sleeping; }));
  }
  EXPECT_TRUE(unwound);
  // Lets the loop turn once more, so that an event left over from the destroyed thread would show
  // itself.
  test::RunFor(20);
}

}  // namespace
