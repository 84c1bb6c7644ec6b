#include "downloadwindow/SourcePool.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/RunUntil.h"

namespace {

TEST(SourcePoolTest, TheLowestFreeSlotIsClaimedAtOnceAndAFullPoolQueuesWithoutPolling) {
  SourcePool pool(10);
  std::vector<int> got;
  for (int i = 0; i < 10; ++i) pool.Claim([&](int slot) { got.push_back(slot); });
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  int eleventh = -1, twelfth = -1;
  pool.Claim([&](int slot) { eleventh = slot; });
  pool.Claim([&](int slot) { twelfth = slot; });
  EXPECT_EQ(pool.Waiting(), 2);

  pool.Release(7);
  pool.Release(3);
  EXPECT_EQ(eleventh, -1);  // handed over on a later turn, never inside the release
  ASSERT_TRUE(test::RunUntil([&] { return twelfth >= 0; }));
  EXPECT_EQ(eleventh, 3);  // the lowest free slot, to the oldest waiter
  EXPECT_EQ(twelfth, 7);
  EXPECT_EQ(pool.Waiting(), 0);

  // With free slots and nobody waiting, the lowest one is taken, also from inside a grant.
  pool.Release(5);
  pool.Release(2);
  std::vector<int> nested;
  pool.Claim([&](int slot) {
    nested.push_back(slot);
    pool.Claim([&](int inner) { nested.push_back(inner); });
  });
  EXPECT_EQ(nested, (std::vector<int>{2, 5}));
}

TEST(SourcePoolTest, CancelledAndAbortedWaitersAreNeverHandedASlot) {
  SourcePool pool(1);
  pool.Claim([](int) {});
  int a = -1, b = -1;
  const uint64_t ticket = pool.Claim([&](int slot) { a = slot; });
  pool.Claim([&](int slot) { b = slot; });
  pool.Cancel(ticket);
  pool.Release(0);
  ASSERT_TRUE(test::RunUntil([&] { return b == 0; }));
  EXPECT_EQ(a, -1);

  // The window closes while one waits and a hand-over is already on its way.
  int late = -1;
  pool.Claim([&](int slot) { late = slot; });
  pool.Release(0);
  pool.AbortAll();
  test::RunUntil([] { return false; }, 50);
  EXPECT_EQ(late, -1);
  EXPECT_EQ(pool.Waiting(), 0);
  EXPECT_FALSE(pool.Busy(0));
}

}  // namespace
