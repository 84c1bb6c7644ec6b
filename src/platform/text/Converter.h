#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Encoding.h"
#include "platform/text/TaggedText.h"

// Conversion of bytes between encodings. Never throws. Invalid input keeps every valid part:
// a byte sequence that does not decode becomes U+FFFD, a character that the target cannot
// hold becomes "?", and the result says it was lossy. Towards the Japanese encodings the
// Unicode look-alikes of their characters (wave dash U+301C, minus U+2212...) take the code
// page 932 forms, and ISO-2022-JP gets half-width katakana full-width, as browsers write them.
namespace pf {

struct Conversion {
  std::string bytes;
  bool lossless = true;  // false: invalid input or characters the target lacks
};

// From one encoding to another. No encoding on either side: the bytes are returned
// unchanged and lossless is false. Equal encodings copy the bytes (UTF-8 is still checked).
Conversion Convert(std::string_view bytes, Encoding from, Encoding to);

// The converted bytes, replacements included.
std::string ConvertEncoding(std::string_view bytes, Encoding from, Encoding to);
// The converted text, tagged with the target encoding.
TaggedText ConvertEncoding(const TaggedText& text, Encoding to);
// Only a conversion that lost nothing; nullopt otherwise (callers that must hand back the
// text exactly as received when anything goes wrong).
std::optional<std::string> ConvertExact(std::string_view bytes, Encoding from, Encoding to);

// Shorthand for the common direction.
inline std::string ToUtf8(std::string_view bytes, Encoding from) {
  return ConvertEncoding(bytes, from, Encoding(Encoding::Id::UTF8));
}

namespace detail {

// Where a text holds characters that an encoder cannot take: `fits` answers whether a run
// of UTF-16 units encodes without loss. A run that fits is never looked into; one that does
// not is halved until its single characters are found (a surrogate pair stays whole). With
// k such characters among n units that is O((k + 1) log n) questions, where asking
// character by character would be n. Positions come in ascending order.
std::vector<size_t> FindUnfit(std::u16string_view text,
                              const std::function<bool(std::u16string_view)>& fits);

}  // namespace detail

}  // namespace pf
