#pragma once

#include <array>
#include <cstdint>

// A file of more than 512000 bytes cut into five byte ranges that five transfers fetch side by
// side and the join puts back together in index order.
//
// The planned counts (`p_Segment`) are what the window stores and the progress bars measure
// against; segment 0 receives one byte more than its count (its range starts at byte 0 while
// its start position is 1) and segment 4 three more (its count is T - 4S - 4).
struct SegmentPlan {
  static constexpr int kSegments = 5;
  // Files of this size or smaller are never split.
  static constexpr int64_t kMinimumSplitSize = 512000;

  int64_t fileSize = 0;
  std::array<int64_t, kSegments> count{};  // p_Segment(k)
  std::array<int64_t, kSegments> start{};  // start position handed to the segment start

  static SegmentPlan Make(int64_t fileSize);

  // Bytes requested (zero-based, inclusive); LastByte of segment 4 is fileSize - 1, although
  // its request leaves the range open.
  int64_t FirstByte(int k) const;
  int64_t LastByte(int k) const;
  // The length a complete segment file has: count + 1, count, count, count, count + 3.
  int64_t ExpectedLength(int k) const { return ExpectedLength(k, count[k]); }
  // The same for segment `k` planned at `count` bytes.
  static int64_t ExpectedLength(int k, int64_t count);
};
