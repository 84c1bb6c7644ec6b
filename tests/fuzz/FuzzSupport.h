#pragma once

// Helpers shared by the fuzz targets.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The first byte of the input (0 when there is none), taken off it: the settings byte of a
// seed file, which stays readable after it.
inline uint8_t TakeByte(std::string_view& input) {
  if (input.empty()) return 0;
  const uint8_t b = static_cast<uint8_t>(input.front());
  input.remove_prefix(1);
  return b;
}

// The input cut at every 0xFF byte: a target that takes several texts reads them in order,
// missing ones as empty, so that seeds stay readable files.
inline std::vector<std::string> Parts(std::string_view input, size_t count) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < count) {
    const size_t cut = input.find('\xFF', start);
    if (cut == std::string_view::npos) break;
    parts.emplace_back(input.substr(start, cut - start));
    start = cut + 1;
  }
  parts.emplace_back(start <= input.size() ? input.substr(start) : std::string_view());
  parts.resize(count);
  return parts;
}

// A failed expectation is a finding: report it the way a sanitizer would, so the fuzzer
// stops and keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  __builtin_fprintf(stderr, "fuzz expectation failed: %s\n", what);
  std::abort();
}

inline void Expect(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// A QCoreApplication made once, for readers that use Qt's text or event machinery.
void EnsureCoreApplication();

}  // namespace fuzz
