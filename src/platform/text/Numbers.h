#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

// Numbers to and from text, as settings files and scripts read and print them.
namespace pf {

// The number at the start of a text: leading blanks and tabs skipped, an optional sign,
// decimal digits with an optional fraction and exponent; "&h" / "&o" / "&b" prefixes read
// hexadecimal, octal and binary. 0 when no number starts the text. Thousands separators
// end the number ("1,234" gives 1).
double Val(std::string_view text);
// Val truncated toward zero and held inside the Int32 range (NaN gives 0): for numbers read
// from files and pages, where "1e300" must not become an out-of-range conversion.
int32_t ValInt32(std::string_view text);

// Integers in plain decimal (any integer type, so that no call is ambiguous).
template <std::integral T>
std::string Str(T value) {
  return std::to_string(value);
}
// Doubles with up to 7 significant digits, no trailing zeros; numbers of more than 7 digits
// before the point or smaller than 0.0001 in exponent form ("1.234568e+7", "1e-5").
// Integral values of up to 7 digits print without a point.
std::string Str(double value);
// The same, with up to 15 significant digits.
std::string CStr(double value);
template <std::integral T>
std::string CStr(T value) {
  return std::to_string(value);
}

// Upper-case hexadecimal without leading zeros; negatives as their 32-bit two's complement
// (64-bit when they do not fit).
std::string Hex(int64_t value);

// Formats a number by a pattern: "#" an optional digit, "0" a required digit, "," thousands
// separators (anywhere among the integer placeholders), "." the decimal point, "%" the value
// times 100; other characters are copied. The value is rounded half away from zero to the
// pattern's decimals. "###,###,###,###" of 1234567 gives "1,234,567", of 0 the empty text;
// "#,##0.00" of 0.5 gives "0.50"; "00" of 7 gives "07". A "-" is put before negative results.
std::string Format(double value, std::string_view pattern);

}  // namespace pf
