#pragma once

// Deterministic pseudo-random content: the byte at offset i depends only on (seed, i), so a test
// can check any range of a large file without keeping the file in memory.
//
//   test::WriteRandomFile(root + "/big.bin", 8 << 20);        // 8 MiB
//   EXPECT_EQ(body, test::RandomBytes(1000, 5000));            // bytes 1000..5999 of that file

#include <cstdint>
#include <string>

namespace test {

std::string RandomBytes(std::uint64_t offset, std::size_t count, std::uint64_t seed = 1);
std::string RandomBytes(std::size_t count);  // from offset 0, seed 1
bool WriteRandomFile(const std::string& path, std::uint64_t size, std::uint64_t seed = 1);

}  // namespace test
