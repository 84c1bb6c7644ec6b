#pragma once

#include <string>
#include <string_view>

namespace pf {

// Standard Base64 (RFC 4648, with "=" padding). When lineLength > 0 and lineBreak is not
// empty, lineBreak is put after every lineLength characters except at the very end; with
// an empty lineBreak the result is one unbroken line.
std::string EncodeBase64MBS(std::string_view data, int lineLength = 0,
                            std::string_view lineBreak = {});

// Decodes Base64, skipping white space and any byte outside the alphabet; missing padding
// is accepted and decoding stops at the first "=". The "-" and "_" of the URL-safe alphabet
// are read as "+" and "/".
std::string DecodeBase64MBS(std::string_view text);

}  // namespace pf
