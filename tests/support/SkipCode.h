#pragma once

// The exit code that ctest reads as "skipped" (SKIP_RETURN_CODE on every test binary and
// script): a binary that could try none of its tests must not show as passed.

#include <gtest/gtest.h>

namespace test {

inline constexpr int kSkipCode = 77;

// RUN_ALL_TESTS's result, or kSkipCode when tests ran and every one of them skipped itself.
inline int SkipAware(int rc) {
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (rc == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0) {
    return kSkipCode;
  }
  return rc;
}

}  // namespace test
