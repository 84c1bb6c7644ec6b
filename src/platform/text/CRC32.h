#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// The standard CRC-32 (zip, .sfv) continued over block from running, the CRC-32 of all
// bytes fed so far (0 before the first block). Feeding consecutive blocks gives the CRC-32
// of their concatenation.
uint32_t CRC_32OfStrContMBS(std::string_view block, uint32_t running);
inline uint32_t CRC32(std::string_view data) {
  return CRC_32OfStrContMBS(data, 0);
}

// Exactly 8 upper-case hexadecimal digits with leading zeros ("0000000A").
std::string CRC32Text(uint32_t crc);

}  // namespace pf
