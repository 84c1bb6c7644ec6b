/*
 * Rations thread switches by elapsed time.
 */
#include "links/YieldSlice.h"

#include "platform/core/Thread.h"

namespace links {

YieldSlice::YieldSlice()
    : sliceStart_(std::chrono::steady_clock::now()), inThread_(pf::Thread::Current() != nullptr) {}

void YieldSlice::Pass() {
  if (!inThread_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - sliceStart_ < kSlice) return;
  pf::Thread::Yield();
  // Reads the clock afresh, since other threads' time during Yield must not count toward this
  // loop's next slice.
  sliceStart_ = std::chrono::steady_clock::now();
}

}  // namespace links
