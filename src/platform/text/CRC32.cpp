/*
 * Runs zlib's crc32 over a block in pieces that fit its length type, and formats the result as
 * text.
 */
#include "platform/text/CRC32.h"

#include <zlib.h>

#include <cstdio>

namespace pf {

uint32_t CRC_32OfStrContMBS(std::string_view block, uint32_t running) {
  uLong crc = running;
  const auto* p = reinterpret_cast<const Bytef*>(block.data());
  size_t left = block.size();
  // An empty block skips the loop and returns running unchanged.
  while (left > 0) {  // zlib takes at most a uInt per call
    uInt n = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
    crc = crc32(crc, p, n);
    p += n;
    left -= n;
  }
  return static_cast<uint32_t>(crc);
}

std::string CRC32Text(uint32_t crc) {
  // Eight digits and the closing NUL.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(crc));
  return buf;
}

}  // namespace pf
