#include "downloadwindow/SegmentPlan.h"

SegmentPlan SegmentPlan::Make(int64_t fileSize) {
  SegmentPlan plan;
  plan.fileSize = fileSize;
  // Round(T / 5): T / 5 never ends in exactly one half, so adding 2 before the integer
  // division rounds to the nearest.
  const int64_t s = (fileSize + 2) / 5;
  for (int k = 0; k < 4; ++k) {
    plan.count[k] = s;
    plan.start[k] = k * s + 1;
  }
  plan.count[4] = fileSize - 4 * s - 4;
  plan.start[4] = 4 * s + 1;
  return plan;
}

int64_t SegmentPlan::FirstByte(int k) const {
  return k == 0 ? 0 : start[k];
}

int64_t SegmentPlan::LastByte(int k) const {
  return k == kSegments - 1 ? fileSize - 1 : start[k] + count[k] - 1;
}

int64_t SegmentPlan::ExpectedLength(int k, int64_t count) {
  if (k == 0) return count + 1;
  if (k == kSegments - 1) return count + 3;
  return count;
}
