#include "platform/text/Fields.h"

#include "platform/text/AsciiCase.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pf {

namespace {

// Index just past the k-th occurrence (k >= 1) of the byte sep at or after from, npos when
// there are fewer. Callers walk fields 1 to the count with one call each, so this scan runs
// over the text again and again: it counts 64 bytes at a time.
size_t SkipBytes(std::string_view text, char sep, size_t from, int64_t k) {
  const char* p = text.data();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(sep);
  const auto hits16 = [&](size_t at) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    return static_cast<uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
  };
  for (; i + 64 <= text.size(); i += 64) {
    uint64_t mask = hits16(i) | hits16(i + 16) << 16 | hits16(i + 32) << 32 | hits16(i + 48) << 48;
    int hits = __builtin_popcountll(mask);
    if (hits < k) {
      k -= hits;
      continue;
    }
    while (--k > 0) mask &= mask - 1;  // drop the hits before the one wanted
    return i + static_cast<size_t>(__builtin_ctzll(mask)) + 1;
  }
#endif
  for (; i < text.size(); ++i)
    if (p[i] == sep && --k == 0) return i + 1;
  return std::string_view::npos;
}

std::string NthFieldImpl(std::string_view text, std::string_view sep, int64_t n, bool fold) {
  if (n <= 0) return std::string(text);
  if (sep.empty()) return n == 1 ? std::string(text) : std::string();
  size_t start = 0;  // start of field i + 1 after i occurrences
  if (sep.size() == 1 && !fold && n > 1) {
    start = SkipBytes(text, sep[0], 0, n - 1);
    if (start == std::string_view::npos) return {};
    n = 1;
  }
  for (int64_t i = 1; i < n; ++i) {
    size_t at = detail::FindBytes(text, sep, start, fold);
    if (at == std::string_view::npos) return {};
    start = at + sep.size();
  }
  size_t end = detail::FindBytes(text, sep, start, fold);
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(start, end - start));
}

int64_t CountFieldsImpl(std::string_view text, std::string_view sep, bool fold) {
  if (sep.empty()) return 1;
  int64_t count = 1;
  size_t from = 0;
  for (;;) {
    size_t at = detail::FindBytes(text, sep, from, fold);
    if (at == std::string_view::npos) return count;
    ++count;
    from = at + sep.size();
  }
}

}  // namespace

std::string NthFieldB(std::string_view text, std::string_view separator, int64_t n) {
  return NthFieldImpl(text, separator, n, false);
}
int64_t CountFieldsB(std::string_view text, std::string_view separator) {
  return CountFieldsImpl(text, separator, false);
}
std::string NthField(std::string_view text, std::string_view separator, int64_t n) {
  return NthFieldImpl(text, separator, n, true);
}
int64_t CountFields(std::string_view text, std::string_view separator) {
  return CountFieldsImpl(text, separator, true);
}

std::string JoinFields(const std::vector<std::string>& fields, std::string_view separator) {
  std::string s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) s += separator;
    s += fields[i];
  }
  return s;
}

}  // namespace pf
