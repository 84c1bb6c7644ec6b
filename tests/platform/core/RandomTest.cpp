/*
 * Checks that Rnd stays from 0 up to but below 1, and that a seed repeats its first value.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(Rnd, StaysBelowOneAndRepeatsForASeed) {
  pf::SeedRnd(7);
  double first = pf::Rnd();
  for (int i = 0; i < 10000; ++i) {
    double r = pf::Rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  pf::SeedRnd(7);
  EXPECT_EQ(pf::Rnd(), first);
}

}  // namespace
