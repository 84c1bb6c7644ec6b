#pragma once

#include <string>
#include <string_view>

// Percent-encoding of bytes, as the request builders and scripts use it. Escapes are "%"
// and two upper-case hexadecimal digits.
namespace pf {

// Keeps ASCII letters, digits, "-", ".", "_" and "*"; every other byte is escaped.
std::string EncodingToURLMBS(std::string_view text);
// Mode 1 keeps the URL structure: also "!", "$", "&", "'", "(", ")", "+", ",", ";", "=",
// ":", "@" and a "%" followed by two hexadecimal digits stay ("/" and "~" do not: callers
// protect them). Any other mode is the one-argument form.
std::string EncodingToURLMBS(std::string_view text, int mode);

// "%" and two hexadecimal digits become that byte; everything else, "+" and malformed
// escapes such as "%zz" or a final "%" included, stays as it is.
std::string DecodingFromURLMBS(std::string_view text);

}  // namespace pf
