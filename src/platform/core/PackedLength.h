#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pf {

// Lengths in packed records: seven bits a byte, low bits first, the top bit set on every byte
// but the last.
inline void AppendLength(std::string& out, size_t length) {
  do {
    unsigned char byte = length & 0x7f;
    length >>= 7;
    if (length) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (length);
}

// The length that starts at `at`, which is moved past it; never reads beyond `packed`.
inline size_t ReadLength(std::string_view packed, size_t& at) {
  size_t length = 0;
  for (int shift = 0; at < packed.size(); shift += 7) {
    const auto byte = static_cast<unsigned char>(packed[at++]);
    length |= static_cast<size_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) break;
  }
  return length;
}

}  // namespace pf
