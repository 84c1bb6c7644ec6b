#include "downloadwindow/ItemAttempt.h"

bool ItemAttempt::TakeVersionRestart() {
  return versionRestarts_++ == 0;
}

bool ItemAttempt::Retry(double reached, int32_t retries) {
  // A probe answer or a transfer start is no step forward: a server that answers and then
  // fails the same way would be tried for ever. A try that saved bytes beyond the furthest
  // any earlier try did spends nothing, whatever the count (also none), and earns the item
  // its retries again.
  if (reached > retryReached_) {
    retryReached_ = reached;
    retryCount_ = 0;
  } else {
    ++retryCount_;
  }
  if (retryCount_ <= retries) return true;
  retryCount_ = 0;
  retryReached_ = 0;
  return false;
}

bool ItemAttempt::SegmentRetry(int k, double reached, int32_t retries) {
  // A segment that a busy server turns away while the others move on keeps its turn, and a
  // segment fetched again as far as before gets nothing back.
  Segment& s = SegmentAt(k);
  const bool moved = reached > s.tryBase;
  s.tryBase = reached;
  s.retries = moved ? 0 : s.retries + 1;
  return s.retries <= retries;
}
