/*
 * Checks how a file size is divided into five segments, first against two worked examples and then
 * by walking the byte ranges of many sizes. A plan's `count` and `start` are compared as stored
 * numbers, while `FirstByte`, `LastByte` and `ExpectedLength` give the real ranges, counted from
 * byte 0.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "downloadwindow/SegmentPlan.h"

namespace {

// `count` is not the length of a segment's file. For 512001 bytes segment 0 starts at 1 with count
// 102400, but its file also holds byte 0 and has 102401 bytes; the last file is 3 bytes longer
// than its count.
struct PlanCase {
  int64_t size;
  std::array<int64_t, 5> count;
  std::array<int64_t, 5> start;
  std::array<int64_t, 5> fileLength;
};

class SegmentPlanCases : public testing::TestWithParam<PlanCase> {};

TEST_P(SegmentPlanCases, CountsStartsAndFileLengths) {
  const PlanCase& c = GetParam();
  const SegmentPlan plan = SegmentPlan::Make(c.size);
  int64_t total = 0;
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(plan.count[k], c.count[k]) << k;
    EXPECT_EQ(plan.start[k], c.start[k]) << k;
    EXPECT_EQ(plan.ExpectedLength(k), c.fileLength[k]) << k;
    total += plan.ExpectedLength(k);
  }
  // Only the file lengths add up to the size; the counts of the first example come to 511997.
  EXPECT_EQ(total, c.size);
}

// The sizes round in different directions: 512001 / 5 = 102400.2 gives 102400, and 1000003 / 5 =
// 200000.6 gives 200001.
INSTANTIATE_TEST_SUITE_P(Examples, SegmentPlanCases,
                         testing::Values(PlanCase{512001,
                                                  {102400, 102400, 102400, 102400, 102397},
                                                  {1, 102401, 204801, 307201, 409601},
                                                  {102401, 102400, 102400, 102400, 102400}},
                                         PlanCase{1000003,
                                                  {200001, 200001, 200001, 200001, 199995},
                                                  {1, 200002, 400003, 600004, 800005},
                                                  {200002, 200001, 200001, 200001, 199998}}));

// Every size from the smallest split on (and a spread of large ones): the ranges are adjacent,
// start at byte 0, end at the last byte, and each file length is its range's length.
TEST(SegmentPlan, RangesCoverTheFileExactlyOnce) {
  // A failed ASSERT leaves only this lambda, so the loops go on to the next size.
  auto check = [](int64_t size) {
    const SegmentPlan plan = SegmentPlan::Make(size);
    int64_t next = 0;
    for (int k = 0; k < 5; ++k) {
      ASSERT_EQ(plan.FirstByte(k), next) << size << " segment " << k;
      ASSERT_GE(plan.LastByte(k), plan.FirstByte(k)) << size << " segment " << k;
      ASSERT_EQ(plan.LastByte(k) - plan.FirstByte(k) + 1, plan.ExpectedLength(k))
          << size << " segment " << k;
      next = plan.LastByte(k) + 1;
    }
    ASSERT_EQ(next, size);
  };
  for (int64_t size = 512001; size < 512001 + 20000; ++size) check(size);
  // Growing about threefold each time, the sizes soon pass 32 bits, and they stop below 2^42.
  for (int64_t size = 1000000; size < (int64_t{1} << 42); size = size * 3 + 7) check(size);
}

}  // namespace
