#pragma once

#include <string_view>

#include "platform/text/Encoding.h"

namespace pf {

// Guesses the encoding of Japanese text from its bytes: ISO-2022-JP by its escape sequences,
// ASCII when every byte is 7-bit, UTF-8 when the bytes are valid UTF-8 (a leading BOM
// allowed), UTF-16 by its BOM, then Shift_JIS against EUC-JP by which one the bytes are
// valid in and, when both, by how Japanese the decoded characters look. No encoding when the
// bytes fit none of them.
Encoding GuessJapaneseEncoding(std::string_view bytes);

}  // namespace pf
