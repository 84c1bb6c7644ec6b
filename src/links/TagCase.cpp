/*
 * Rewrites page text in place without changing its length, in blocks of 64 KiB so that a passed
 * slice gets its turn between them.
 */
#include "links/TagCase.h"

#include <algorithm>

#include "links/YieldSlice.h"

namespace links {

namespace {

constexpr size_t kBlock = 64 * 1024;

char Fold(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void LowerEvery(std::string& text, std::string_view lower, YieldSlice* slice) {
  const size_t n = lower.size();
  if (n == 0 || text.size() < n) return;
  const char first = lower[0];
  // Computed once, so the text must keep its length while slice->Pass() runs; the size test above
  // keeps the subtraction from wrapping.
  const size_t last = text.size() - n;
  size_t blockEnd = kBlock;
  for (size_t i = 0; i <= last;) {
    if (Fold(text[i]) == first &&
        std::equal(lower.begin() + 1, lower.end(), text.begin() + static_cast<ptrdiff_t>(i) + 1,
                   [](char want, char c) { return Fold(c) == want; })) {
      text.replace(i, n, lower);
      i += n;
    } else {
      ++i;
    }
    if (i >= blockEnd) {
      if (slice) slice->Pass();
      blockEnd = i + kBlock;
    }
  }
}

void DoubleQuotes(std::string& text, YieldSlice* slice) {
  // 100,000 bytes make two blocks, of 65,536 and 34,464; the iterator is taken anew for each.
  for (size_t from = 0; from < text.size(); from += kBlock) {
    const auto begin = text.begin() + static_cast<ptrdiff_t>(from);
    std::replace(begin, begin + static_cast<ptrdiff_t>(std::min(kBlock, text.size() - from)), '\'',
                 '"');
    if (slice) slice->Pass();
  }
}

}  // namespace links
