#include "platform/core/ThreadScheduler.h"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

namespace pf {

ThreadScheduler& ThreadScheduler::Instance() {
  static ThreadScheduler scheduler;
  return scheduler;
}

ThreadScheduler::ThreadScheduler() = default;

ThreadScheduler::~ThreadScheduler() = default;

void ThreadScheduler::Add(std::shared_ptr<ThreadTask> task) {
  tasks_.push_back(std::move(task));
  Arm();
}

void ThreadScheduler::ResumeTask(const std::shared_ptr<ThreadTask>& task) {
  std::shared_ptr<ThreadTask> hold = task;  // the body may drop the last other reference
  current_ = hold.get();
  hold->fiber->Resume();
  current_ = nullptr;
}

void ThreadScheduler::Unwind(const std::shared_ptr<ThreadTask>& task) {
  if (Fiber::Current() != nullptr) return;  // never a fiber inside a fiber
  task->killRequested = true;
  // A body that swallows the unwinding gets it again at its next Sleep or Yield.
  while (task->fiber->Started() && !task->fiber->Finished()) ResumeTask(task);
  task->state = Thread::States::NotRunning;
  Reap();
  Arm();
}

void ThreadScheduler::SuspendCurrent(ThreadTask& task) {
  if (task.killRequested) throw ThreadKillUnwind{};
  task.fiber->Suspend();
  if (task.killRequested) throw ThreadKillUnwind{};
}

void ThreadScheduler::Tick() {
  // A nested event loop inside a fiber (a modal dialog) must not run other fibers; the
  // interrupted tick re-arms once control is back on the main stack.
  if (Fiber::Current() != nullptr || inTick_) return;
  inTick_ = true;
  const auto now = std::chrono::steady_clock::now();
  const std::vector<std::shared_ptr<ThreadTask>> turn = tasks_;
  for (const auto& task : turn) {
    if (task->fiber->Finished()) continue;
    if (task->killRequested) {
      if (task->fiber->Started()) ResumeTask(task);  // unwinds
      continue;
    }
    if (task->suspended) continue;
    if (task->state == Thread::States::Sleeping && task->wakeAt > now) continue;
    task->state = Thread::States::Running;
    ResumeTask(task);
  }
  inTick_ = false;
  Reap();
  Arm();
}

void ThreadScheduler::Reap() {
  std::vector<std::shared_ptr<ThreadTask>> done;
  auto ended = [](const std::shared_ptr<ThreadTask>& t) {
    return t->fiber->Finished() || (t->killRequested && !t->fiber->Started());
  };
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    if (ended(*it)) {
      (*it)->state = Thread::States::NotRunning;
      done.push_back(std::move(*it));
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
  // Dropping `keep` may destroy the Thread, whose destructor may start others: the list is
  // settled before that happens.
  std::vector<std::shared_ptr<Thread>> owners;
  for (auto& t : done) owners.push_back(std::move(t->keep));
}

void ThreadScheduler::Arm() {
  if (!QCoreApplication::instance()) return;
  if (!timer_) {
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Tick(); });
    qAddPostRoutine(&ThreadScheduler::Shutdown);
  }
  const auto now = std::chrono::steady_clock::now();
  bool ready = false;
  bool sleeping = false;
  ThreadTask::TimePoint earliest = ThreadTask::TimePoint::max();
  for (const auto& t : tasks_) {
    if (t->fiber->Finished()) continue;
    if (t->killRequested) {
      ready = true;
    } else if (t->suspended) {
      continue;
    } else if (t->state == Thread::States::Sleeping && t->wakeAt > now) {
      sleeping = true;
      earliest = std::min(earliest, t->wakeAt);
    } else {
      ready = true;
    }
  }
  if (ready) {
    timer_->start(0);
  } else if (sleeping) {
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count();
    timer_->start(static_cast<int>(std::clamp<long long>(wait, 0, 1 << 30)));
  } else {
    timer_->stop();
  }
}

// Unwinds every fiber while the application still exists, so that their destructors run
// and nothing on their stacks is leaked.
void ThreadScheduler::Shutdown() {
  ThreadScheduler& s = Instance();
  const std::vector<std::shared_ptr<ThreadTask>> all = s.tasks_;
  for (const auto& t : all) {
    t->killRequested = true;
    while (t->fiber->Started() && !t->fiber->Finished()) s.ResumeTask(t);
  }
  s.Reap();
  s.tasks_.clear();
  s.timer_.reset();
}

}  // namespace pf
