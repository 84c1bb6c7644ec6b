#include "downloadwindow/ItemAttempt.h"

#include <gtest/gtest.h>

namespace {

// A try earns the item its retries back only by getting further than every earlier one; a
// segment's restarts go by the split's reach the same way.
TEST(ItemAttempt, RetriesAreSpentUnlessATryGetsFurther) {
  ItemAttempt a;
  EXPECT_TRUE(a.Retry(0, 2));
  EXPECT_TRUE(a.Retry(0, 2));
  EXPECT_TRUE(a.Retry(100, 2));  // further: the count starts again
  EXPECT_EQ(a.RetryCount(), 0);
  EXPECT_TRUE(a.Retry(100, 2));
  EXPECT_TRUE(a.Retry(50, 2));
  EXPECT_FALSE(a.Retry(100, 2));  // no further than before, a third time

  EXPECT_TRUE(a.SegmentRetry(3, 0, 1));
  EXPECT_TRUE(a.SegmentRetry(3, 500, 1));
  EXPECT_TRUE(a.SegmentRetry(3, 500, 1));
  EXPECT_FALSE(a.SegmentRetry(3, 500, 1));
  EXPECT_TRUE(a.SegmentRetry(2, 500, 1));  // each segment counts its own
}

// A run ends (a stop, a retry): the segments' state goes, what the item learnt stays. The
// item starts again for another version once only.
TEST(ItemAttempt, ARunEndsAndTheItemKeepsWhatItLearnt) {
  ItemAttempt a;
  a.Begin("http://u:p@Example.org/f.bin");
  EXPECT_EQ(a.URL(), "http://u:p@Example.org/f.bin");
  a.SawVersion(transfer::FileVersion::FromText("\"v1\""));
  a.KeepPartial("f.bin");
  a.CutShort("接続が切れました");
  a.SegmentAt(4).onCurl = true;
  a.SegmentAt(4).reached = 10;
  EXPECT_TRUE(a.Fallback().TakeUnsplittable());
  EXPECT_FALSE(a.Fallback().TakeUnsplittable());
  EXPECT_TRUE(a.TakeVersionRestart());
  EXPECT_FALSE(a.TakeVersionRestart());
  a.NewRun();
  EXPECT_FALSE(a.SegmentAt(4).onCurl);
  EXPECT_EQ(a.SegmentAt(4).reached, 0);
  EXPECT_EQ(a.Version().IfRange(), "\"v1\"");
  EXPECT_EQ(a.ResumePartialName(), "f.bin");
  EXPECT_EQ(a.ShortCause(), "接続が切れました");
  EXPECT_TRUE(a.Fallback().Taken());
  EXPECT_FALSE(a.TakeVersionRestart());
  // A new item: nothing of the last one.
  a = ItemAttempt();
  a.Begin("https://[::1]:8443/x");
  EXPECT_EQ(a.URL(), "https://[::1]:8443/x");
  EXPECT_FALSE(a.Version().Known());
  EXPECT_TRUE(a.ResumePartialName().empty());
  EXPECT_FALSE(a.Fallback().Taken());
  EXPECT_TRUE(a.TakeVersionRestart());
}

}  // namespace
