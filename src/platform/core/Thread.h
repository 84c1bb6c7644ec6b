#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace pf {

struct ThreadTask;

// A cooperative thread: Run executes on its own stack on the main OS thread and gives the
// loop its turn at every Sleep, Yield and at its end, so it may touch windows and sockets
// without locks. Only the loop's own scheduler resumes threads: a modal dialog opened inside
// one thread never runs another thread from its nested loop.
//
// Keep a started thread in a shared_ptr (or pf::Ref) to let it be dropped while it runs: the
// scheduler then holds it until Run ends. A thread owned by value must outlive its run, or
// be killed first; its destructor kills a running body.
class Thread : public std::enable_shared_from_this<Thread> {
 public:
  enum class States {
    Running,     // started, executing or waiting for its turn
    Waiting,     // reserved for waits on a shared resource
    Suspended,   // stopped by Suspend until Resume
    Sleeping,    // in Sleep
    NotRunning,  // never started, ended or killed
  };

  static constexpr size_t kDefaultStackSize = 1024 * 1024;

  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Schedules Run; it begins on a later turn of the loop, never inside the caller.
  // ThreadAlreadyRunningException when it has not ended yet.
  void Start();

  // Ends the thread. Called from inside, it unwinds at once; from the main stack, a
  // suspended thread unwinds before Kill returns; from another thread, at its next turn.
  // Destructors on its stack run; the error helpers do not report the unwinding.
  void Kill();

  // Stops a running thread after its current turn until Resume; no effect on others.
  void Suspend();
  void Resume();

  // Ends a Sleep of this thread early: it runs again on the loop's next turn. No effect on a
  // thread that is not sleeping.
  void Wake();

  States State() const;

  // Kept for the system's code; all threads get equal turns.
  int Priority = 5;
  // Bytes; takes effect at the next Start.
  size_t StackSize = kDefaultStackSize;

  // The body for a thread that is not subclassed.
  std::function<void()> RunAction;

  // Inside a thread: gives the loop and the other threads a turn for at least `ms`
  // milliseconds. On the main stack: runs the event loop for `ms` milliseconds (no fiber is
  // resumed from there only when the main stack is itself nested inside a fiber, which it
  // never is).
  static void Sleep(int ms);
  // Inside a thread: gives the loop and the other threads one turn. On the main stack:
  // processes pending events once.
  static void Yield();

  // The thread whose body is executing, or null on the main stack.
  static Thread* Current();

 protected:
  // The body; the default runs RunAction. Run-time errors that escape are shown as
  // "<ClassName> Error<Run>".
  virtual void Run();
  virtual std::string ClassName() const { return "Thread"; }

 private:
  friend class ThreadScheduler;
  std::shared_ptr<ThreadTask> task_;
};

}  // namespace pf
