/*
 * Checks the count of writable bytes twice: on hand-filled statvfs figures, where the exact result
 * is known, and on the live file system, where only the presence of an answer can be tested.
 */
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "platform/io/WritableRoom.h"

namespace {

struct Case {
  const char* what;
  uint64_t free, available, fragment, block;
  int64_t room;
};

TEST(WritableRoom, CountsWhatIsLeftOutsideTheReserve) {
  // The last case multiplies 2^64-1 fragments by 4096, which overflows even an unsigned 64-bit
  // count, so the result must stop at this limit.
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  const Case cases[] = {
      {"the reserve is not counted", 100, 80, 4096, 4096, 80 * 4096},
      {"a disk down to its reserve is full", 20, 0, 4096, 4096, 0},
      {"counted in fragments, not blocks", 10, 10, 1024, 65536, 10 * 1024},
      {"no fragment size: the block size", 10, 10, 0, 512, 10 * 512},
      {"more than a signed count holds", ~0ull, ~0ull, 4096, 4096, kMost},
  };
  for (const Case& c : cases) {
    struct statvfs fs {};
    fs.f_bfree = c.free;
    fs.f_bavail = c.available;
    fs.f_frsize = c.fragment;
    fs.f_bsize = c.block;
    EXPECT_EQ(pf::WritableRoom(fs), c.room) << c.what;
  }
}

TEST(WritableRoom, AsksTheFileSystemOrSaysItCannot) {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(pf::WritableRoomOf(fd).has_value());
  ::close(fd);
  EXPECT_TRUE(pf::WritableRoomAt(".").has_value());
  // A bad descriptor or path gives no value, which stays distinct from 0, a full disk.
  EXPECT_FALSE(pf::WritableRoomOf(-1).has_value());
  EXPECT_FALSE(pf::WritableRoomAt("").has_value());
  EXPECT_FALSE(pf::WritableRoomAt("/nonexistent-quorvin/none").has_value());
}

}  // namespace
