/*
 * Expands a letter range into list entries by counting in integers. Both ends are read as base-26
 * numbers, and each value between them is written back as letters and joined to prefix and suffix.
 * Between letters and numbers stands a one-character digit form, whose alphabet the four small
 * converters share; a failed conversion there gives "" or 0 and no error.
 */
#include "links/RomanRenban.h"

#include <cmath>

#include "links/YieldSlice.h"

namespace RomanRenban {

namespace {

constexpr std::string_view kDigits = "0123456789abcdefghijklmnop";
constexpr std::string_view kPadding = "aaaaaaaaaaaa";

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The negated test also sends NaN to 0, and the upper clamp keeps infinity away from the cast,
// which is undefined for values an int64_t can't hold.
int64_t ToCounter(double value) {
  if (!(value > 0)) return 0;
  if (value >= kLargestExactValue) return static_cast<int64_t>(kLargestExactValue);
  return static_cast<int64_t>(value);
}

}  // namespace

std::string MP_ABCTo26n(std::string_view letter) {
  if (letter.size() != 1) return "";
  const char c = Lower(letter[0]);
  if (c < 'a' || c > 'z') return "";
  return std::string(1, kDigits[static_cast<size_t>(c - 'a')]);
}

std::string MP_26nToABC(std::string_view digit) {
  if (digit.size() != 1) return "";
  const size_t at = kDigits.find(Lower(digit[0]));
  if (at == std::string_view::npos) return "";
  return std::string(1, static_cast<char>('a' + at));
}

int32_t MP_26nHenkan(std::string_view digit) {
  if (digit.size() != 1) return 0;
  const size_t at = kDigits.find(Lower(digit[0]));
  return at == std::string_view::npos ? 0 : static_cast<int32_t>(at);
}

std::string MP_26nHenkan2(int32_t value) {
  if (value < 0 || value > 25) return "";
  return std::string(1, kDigits[static_cast<size_t>(value)]);
}

double MP_KanaToSuji(std::string_view text) {
  double value = 0;
  const double n = static_cast<double>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int32_t digit = MP_26nHenkan(MP_ABCTo26n(text.substr(i, 1)));
    // "ba" gives 1 * 26 + 0 * 1 = 26.
    value += digit * std::pow(26.0, n - 1 - static_cast<double>(i));
  }
  return value;
}

std::string MP_SujiToKana(double value) {
  // 64 bits, so that letter texts of seven letters and more come out right.
  int64_t k = ToCounter(value);
  std::string letters;
  // The lowest digit comes out first, hence the insert at the front: 27 gives "b", then "b" again.
  // The body runs once even for 0, which yields "a".
  do {
    letters.insert(letters.begin(), MP_26nToABC(MP_26nHenkan2(static_cast<int32_t>(k % 26)))[0]);
    k /= 26;
  } while (k >= 1);
  return letters;
}

// prefix and suffix must not view strings held in list, because push_back may relocate those while
// the loop still reads both.
void MG_RomaRenban(std::vector<std::string>& list, std::string_view start, std::string_view end,
                   std::string_view prefix, std::string_view suffix, bool pad) {
  const int64_t from = ToCounter(MP_KanaToSuji(start));
  const int64_t to = ToCounter(MP_KanaToSuji(end));
  // From "aa" to "ac" the values are 0 to 2: "a", "b", "c" without pad, while width 2 makes them
  // "aa", "ab", "ac".
  const size_t width = pad ? end.size() : 0;
  const std::string_view padding = kPadding.substr(0, std::min(width, kPadding.size()));
  links::YieldSlice slice;
  for (int64_t v = from; v <= to; ++v) {
    std::string letters = MP_SujiToKana(static_cast<double>(v));
    if (pad && letters.size() < width)
      letters.insert(0, padding.substr(0, std::min(width - letters.size(), padding.size())));
    std::string entry;
    entry.reserve(prefix.size() + letters.size() + suffix.size());
    entry.append(prefix).append(letters).append(suffix);
    list.push_back(std::move(entry));
    slice.Pass();
  }
}

}  // namespace RomanRenban
