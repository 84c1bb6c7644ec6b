#pragma once

#include <string>
#include <string_view>

#include "platform/text/Encoding.h"

namespace pf {

// Bytes with the encoding they are declared to be in. Declaring changes the tag only;
// converting (Converter.h) makes new bytes.
struct TaggedText {
  std::string bytes;
  Encoding encoding;

  bool operator==(const TaggedText&) const = default;
};

// The same bytes, tagged with encoding.
inline TaggedText DefineEncoding(std::string bytes, Encoding encoding) {
  return TaggedText{std::move(bytes), encoding};
}
inline TaggedText DefineEncoding(TaggedText text, Encoding encoding) {
  text.encoding = encoding;
  return text;
}

}  // namespace pf
