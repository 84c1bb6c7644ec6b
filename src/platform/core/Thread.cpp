/*
 * Runs cooperative threads, each on a fiber whose run-time state sits in a ThreadTask shared with
 * the scheduler. Start builds the task and hands it over; Sleep and Yield arm the scheduler and
 * switch back to the main stack. The other controls work through flags and times in the task,
 * which the scheduler reads at its next turn. A kill ends a started body by throwing
 * ThreadKillUnwind on its own stack.
 */
#include "platform/core/Thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

#include "platform/core/CatchAtEnd.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ThreadScheduler.h"

namespace pf {

Thread::Thread() = default;

Thread::~Thread() {
  if (!task_) return;
  ThreadScheduler& s = ThreadScheduler::Instance();
  std::shared_ptr<ThreadTask> task = task_;
  // Unwinding resumes the fiber, which is possible only from the main stack and for a body that is
  // not the one executing. Otherwise the kill flag leaves the work to the scheduler.
  if (task->fiber->Started() && !task->fiber->Finished() && s.CurrentTask() != task.get() &&
      Fiber::Current() == nullptr) {
    s.Unwind(task);
  } else {
    task->killRequested = true;
  }
  task->owner = nullptr;
}

void Thread::Start() {
  if (task_ && !task_->fiber->Finished() && !task_->killRequested) {
    throw ThreadAlreadyRunningException();
  }
  auto task = std::make_shared<ThreadTask>();
  task->owner = this;
  // Null for a thread that no shared_ptr owns, where shared_from_this would throw. The cycle it
  // makes with task_ is broken when the scheduler reaps the task.
  task->keep = weak_from_this().lock();
  ThreadTask* raw = task.get();
  // Captures a raw pointer because the task owns the fiber: a shared_ptr here would keep the task
  // alive for ever.
  task->fiber = std::make_unique<Fiber>(StackSize ? StackSize : kDefaultStackSize, [raw] {
    Thread* self = raw->owner;
    std::string name = self ? self->ClassName() : "Thread";
    try {
      if (self && !raw->killRequested) self->Run();
    } catch (const ThreadKillUnwind&) {
      // Killed: the stack is unwound and that is all.
    } catch (...) {
      ReportRuntimeError(name, "Run", std::current_exception());
    }
    raw->state = States::NotRunning;
  });
  task_ = task;
  ThreadScheduler::Instance().Add(std::move(task));
}

void Thread::Run() {
  if (RunAction) {
    // Runs a copy, so the body may rebind RunAction while it executes.
    std::function<void()> action = RunAction;
    action();
  }
}

void Thread::Kill() {
  std::shared_ptr<ThreadTask> task = task_;
  if (!task || task->fiber->Finished() || task->killRequested) return;
  ThreadScheduler& s = ThreadScheduler::Instance();
  task->killRequested = true;
  task->state = States::NotRunning;
  if (s.CurrentTask() == task.get()) throw ThreadKillUnwind{};
  if (task->fiber->Started() && Fiber::Current() == nullptr) {
    s.Unwind(task);
  } else {
    s.Arm();  // unwound or reaped at the scheduler's next turn
  }
}

void Thread::Suspend() {
  std::shared_ptr<ThreadTask> task = task_;
  if (!task || task->fiber->Finished() || task->killRequested) return;
  task->suspended = true;
  task->state = States::Suspended;
  ThreadScheduler& s = ThreadScheduler::Instance();
  if (s.CurrentTask() == task.get()) {
    s.SuspendCurrent(*task);
    task->state = States::Running;
  }
}

void Thread::Resume() {
  std::shared_ptr<ThreadTask> task = task_;
  if (!task || !task->suspended) return;
  task->suspended = false;
  task->state = States::Running;
  ThreadScheduler::Instance().Arm();
}

void Thread::Wake() {
  std::shared_ptr<ThreadTask> task = task_;
  if (!task || task->state != States::Sleeping) return;
  // The state stays Sleeping; a wake time that is no longer in the future is what makes the
  // scheduler resume it.
  task->wakeAt = std::chrono::steady_clock::now();
  ThreadScheduler::Instance().Arm();
}

Thread::States Thread::State() const {
  if (!task_ || task_->fiber->Finished() || task_->killRequested) return States::NotRunning;
  return task_->state;
}

Thread* Thread::Current() {
  ThreadTask* task = ThreadScheduler::Instance().CurrentTask();
  return task ? task->owner : nullptr;
}

namespace {

// The main stack has no scheduler to return to, so it runs the loop itself.
void RunLoopFor(int ms) {
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  QDeadlineTimer deadline(ms, Qt::PreciseTimer);
  QTimer wake;  // makes sure the wait below ends at the deadline
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(ms);
  // Other events can end a wait early, so the deadline, not the timer, decides when to stop.
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

void Thread::Sleep(int ms) {
  ThreadScheduler& s = ThreadScheduler::Instance();
  ThreadTask* task = s.CurrentTask();
  if (!task) {
    if (ms > 0) {
      RunLoopFor(ms);
    } else if (QCoreApplication::instance()) {
      QCoreApplication::processEvents();
    }
    return;
  }
  if (ms > 0) {
    task->state = States::Sleeping;
    task->wakeAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  }
  // Arm comes after the state and wake time are set, since it picks the timer's delay from them.
  s.Arm();
  s.SuspendCurrent(*task);
  if (!task->suspended) task->state = States::Running;
}

void Thread::Yield() {
  Sleep(0);
}

}  // namespace pf
