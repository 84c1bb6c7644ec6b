#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/core/Fiber.h"
#include "platform/core/Thread.h"

class QTimer;

namespace pf {

// Run-time state of one started thread; shared by the Thread and the scheduler so that
// either may go first.
struct ThreadTask {
  using TimePoint = std::chrono::steady_clock::time_point;

  Thread* owner = nullptr;       // null once the Thread object is gone
  std::shared_ptr<Thread> keep;  // holds a shared-owned thread until its body ends
  std::unique_ptr<Fiber> fiber;
  Thread::States state = Thread::States::Running;
  TimePoint wakeAt{};  // while Sleeping
  bool killRequested = false;
  bool suspended = false;
};

// Thrown inside a killed thread's stack to unwind it; deliberately not a std::exception.
struct ThreadKillUnwind {};

// Resumes the runnable threads round-robin from a loop timer on the main stack.
class ThreadScheduler {
 public:
  static ThreadScheduler& Instance();

  void Add(std::shared_ptr<ThreadTask> task);
  // Runs one task's fiber to its end through the kill path (main stack only).
  void Unwind(const std::shared_ptr<ThreadTask>& task);
  // Called inside a fiber: switches back to the loop; throws ThreadKillUnwind when killed.
  void SuspendCurrent(ThreadTask& task);
  void Arm();

  ThreadTask* CurrentTask() const { return current_; }

  ~ThreadScheduler();

 private:
  ThreadScheduler();
  void Tick();
  void ResumeTask(const std::shared_ptr<ThreadTask>& task);
  void Reap();
  static void Shutdown();

  std::vector<std::shared_ptr<ThreadTask>> tasks_;
  std::unique_ptr<QTimer> timer_;
  ThreadTask* current_ = nullptr;
  bool inTick_ = false;
};

}  // namespace pf
