#include "platform/core/Fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include <cxxabi.h>

#include <boost/context/detail/fcontext.hpp>

#ifdef QUORVIN_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace pf {

namespace ctx = boost::context::detail;

namespace {

Fiber* g_current = nullptr;

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

inline void StartSwitch([[maybe_unused]] void** fakeStackSave, [[maybe_unused]] const void* bottom,
                        [[maybe_unused]] size_t size) {
#ifdef QUORVIN_ASAN
  __sanitizer_start_switch_fiber(fakeStackSave, bottom, size);
#endif
}

inline void FinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                         [[maybe_unused]] size_t* oldSize) {
#ifdef QUORVIN_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

}  // namespace

// The fields mirror __cxa_eh_globals of the Itanium C++ ABI (libsupc++ and libc++abi alike).
Fiber::ExceptionState& Fiber::LiveExceptionState() {
  return *reinterpret_cast<ExceptionState*>(abi::__cxa_get_globals());
}

Fiber* Fiber::Current() {
  return g_current;
}

Fiber::Fiber(size_t stackSize, std::function<void()> body) : body_(std::move(body)) {
  const size_t page = PageSize();
  stackSize_ = (stackSize + page - 1) / page * page;
  mapped_ = stackSize_ + page;
  // The pages are committed only as the stack grows; the lowest one is a guard so that an
  // overflow faults instead of corrupting the heap.
  stackBase_ = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stackBase_ == MAP_FAILED) throw std::bad_alloc();
  mprotect(stackBase_, page, PROT_NONE);
  stackBottom_ = static_cast<char*>(stackBase_) + page;
  void* top = static_cast<char*>(stackBottom_) + stackSize_;
  context_ = ctx::make_fcontext(top, stackSize_, [](ctx::transfer_t t) { Entry(&t); });
}

Fiber::~Fiber() {
  if (!stackBase_) return;
#ifdef QUORVIN_ASAN
  // The frames that were live at the last switch never returned, so their red zones are
  // still marked; a later mapping at this address must not inherit them.
  __asan_unpoison_memory_region(stackBottom_, stackSize_);
#endif
  munmap(stackBase_, mapped_);
}

void Fiber::Resume() {
  if (finished_ || g_current != nullptr) return;
  started_ = true;
  g_current = this;
  // Only the main stack resumes and a fiber only suspends back to it, so swapping here covers
  // every switch in both directions.
  ExceptionState& live = LiveExceptionState();
  const ExceptionState mainState = live;
  live = exceptions_;
  void* mainFake = nullptr;
  StartSwitch(&mainFake, stackBottom_, stackSize_);
  ctx::transfer_t t = ctx::jump_fcontext(context_, this);
  FinishSwitch(mainFake, nullptr, nullptr);
  exceptions_ = live;
  live = mainState;
  g_current = nullptr;
  context_ = t.fctx;
}

void Fiber::Suspend() {
  if (g_current != this) return;
  StartSwitch(&fakeStack_, callerBottom_, callerSize_);
  ctx::transfer_t t = ctx::jump_fcontext(caller_, nullptr);
  FinishSwitch(fakeStack_, &callerBottom_, &callerSize_);
  caller_ = t.fctx;
}

void Fiber::Entry(void* transfer) {
  auto* t = static_cast<ctx::transfer_t*>(transfer);
  auto* self = static_cast<Fiber*>(t->data);
  self->caller_ = t->fctx;
  FinishSwitch(nullptr, &self->callerBottom_, &self->callerSize_);
  self->Body();
  self->finished_ = true;
  // Leaving for good: no fake stack to keep.
  StartSwitch(nullptr, self->callerBottom_, self->callerSize_);
  ctx::jump_fcontext(self->caller_, nullptr);
  std::abort();  // a finished fiber is never resumed
}

void Fiber::Body() {
  try {
    body_();
  } catch (...) {
    std::fputs("fiber: an exception reached the edge of its stack\n", stderr);
  }
  // Release what the body captured while still on this stack's watch.
  body_ = nullptr;
}

}  // namespace pf
