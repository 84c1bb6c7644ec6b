#pragma once

#include <cstddef>
#include <functional>

namespace pf {

// One execution stack switched to and from the main stack, with nothing else in it: the
// scheduling lives in ThreadScheduler. Switches are annotated for AddressSanitizer.
// Only the main stack resumes a fiber, and a fiber only suspends back to it, so there is
// never a fiber inside a fiber.
class Fiber {
 public:
  // `body` must not throw; anything that escapes is swallowed at the fiber's edge.
  Fiber(size_t stackSize, std::function<void()> body);
  // Frees the stack. A fiber suspended in mid-body is not unwound here: its owner unwinds it
  // first (ThreadScheduler does, through the kill path).
  ~Fiber();
  Fiber(const Fiber&) = delete;
  Fiber& operator=(const Fiber&) = delete;

  // From the main stack: runs the fiber until it suspends or ends.
  void Resume();
  // From inside the fiber: goes back to whoever resumed it.
  void Suspend();

  bool Finished() const { return finished_; }
  bool Started() const { return started_; }

  // The fiber whose stack is executing, or null on the main stack.
  static Fiber* Current();

 private:
  static void Entry(void* transfer);
  void Body();

  void* stackBase_ = nullptr;  // mapping, guard page first
  size_t mapped_ = 0;
  void* stackBottom_ = nullptr;  // lowest usable address
  size_t stackSize_ = 0;
  void* context_ = nullptr;  // saved context of the fiber
  void* caller_ = nullptr;   // saved context of the main stack
  std::function<void()> body_;
  bool started_ = false;
  bool finished_ = false;
  // The C++ runtime keeps, per OS thread, the chain of exceptions being handled (what `throw;`
  // and std::current_exception see) and the count of exceptions in flight. Each fiber is a
  // stack of handlers of its own, so each keeps its own copy across switches; shared, a fiber
  // that yields inside a catch handler would rethrow, and free, what another fiber caught.
  struct ExceptionState {
    void* caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
#ifdef __ARM_EABI_UNWINDER__
    void* propagatingExceptions = nullptr;
#endif
  };
  ExceptionState exceptions_;  // this fiber's, while it is not running
  static ExceptionState& LiveExceptionState();
  // What AddressSanitizer needs to know about the stack we came from.
  void* fakeStack_ = nullptr;
  const void* callerBottom_ = nullptr;
  size_t callerSize_ = 0;
};

}  // namespace pf
