#pragma once

#include <cstddef>
#include <string_view>

// Internal helpers of the text library: ASCII-only case folding and a byte search that
// either matches exactly or with ASCII letter case ignored.
namespace pf::detail {

inline char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Index of the first occurrence of find in s at or after from, npos when absent. An empty
// find is found at from (when from <= s.size()).
inline size_t FindBytes(std::string_view s, std::string_view find, size_t from, bool foldCase) {
  if (from > s.size()) return std::string_view::npos;
  if (!foldCase) return s.find(find, from);
  if (find.empty()) return from;
  if (find.size() > s.size()) return std::string_view::npos;
  const char first = FoldAscii(find[0]);
  const size_t last = s.size() - find.size();
  for (size_t i = from; i <= last; ++i) {
    if (FoldAscii(s[i]) != first) continue;
    size_t k = 1;
    while (k < find.size() && FoldAscii(s[i + k]) == FoldAscii(find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace pf::detail
