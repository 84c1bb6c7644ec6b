/*
 * Converts script values to declared types, writes them as text and reads numbers out of text.
 * Coerce settles whether an array is wanted and leaves single values to CoerceElement; both either
 * return a value of the requested type or throw. FormatDouble gives ToText its form for Doubles.
 * In the other direction ParseVal handles blanks, sign and hex itself and passes plain decimals to
 * ReadDecimal. Nothing here keeps state between calls.
 */
#include "platform/script/Conversions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/script/ByteText.h"
#include "platform/script/ScriptRuntimeError.h"

namespace pf::script {

using Kind = ScriptValue::Kind;

// Nil gets its own error kind whatever type was expected, so callers need no separate nil check
// before this one.
void ThrowTypeMismatch(const char* expected, const ScriptValue& got) {
  if (got.IsNil()) throw ScriptRuntimeError(ScriptRuntimeError::Kind::Nil, "nil value");
  throw ScriptRuntimeError(
      ScriptRuntimeError::Kind::TypeMismatch,
      std::string("type mismatch: expected ") + expected + ", got " + TypeName(got.kind()));
}

namespace {

[[noreturn]] void ThrowOverflow() {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::Overflow, "number out of range");
}

int64_t DoubleToInt64(double d) {
  // 2^63 itself does not fit; NaN fails both tests.
  if (!(d > -9223372036854775808.0 - 1024.0 && d < 9223372036854775808.0)) ThrowOverflow();
  // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int64_t>(d);
}

}  // namespace

ScriptValue CoerceElement(const ScriptValue& v, ValueType t) {
  switch (t) {
    case ValueType::Variant:
      return v;
    case ValueType::String:
      if (!v.IsString()) ThrowTypeMismatch("String", v);
      return v;
    case ValueType::Boolean:
      if (v.kind() != Kind::Boolean) ThrowTypeMismatch("Boolean", v);
      return v;
    case ValueType::Double:
      if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
      return v.kind() == Kind::Double ? v : ScriptValue(v.AsDouble());
    case ValueType::Int64:
      if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
      if (v.kind() == Kind::Int64) return v;
      // Only a Double needs the range check; the other number kinds fit an Int64 as they are.
      return ScriptValue(v.kind() == Kind::Double ? DoubleToInt64(v.AsDouble()) : v.AsInt64());
    case ValueType::Integer: {
      if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
      if (v.kind() == Kind::Integer) return v;
      // The fraction goes before the range check, so 2147483647.5 still fits an Integer as
      // 2147483647, while 2147483648.0 overflows.
      int64_t n = v.kind() == Kind::Double ? DoubleToInt64(v.AsDouble()) : v.AsInt64();
      if (n < INT32_MIN || n > INT32_MAX) ThrowOverflow();
      return ScriptValue(static_cast<int32_t>(n));
    }
  }
  return v;
}

ScriptValue Coerce(const ScriptValue& v, ScriptType type) {
  if (!type.array) {
    // A plain Variant may hold an array; every other non-array type refuses one.
    if (v.IsArray() && type.base != ValueType::Variant) ThrowTypeMismatch(TypeName(type), v);
    return CoerceElement(v, type.base);
  }
  if (!v.IsArray()) ThrowTypeMismatch("an array", v);
  // Element types must be equal, as no element is converted: an Integer array does not pass for a
  // Double array. An array of Variant as the declared type takes any array.
  if (type.base != ValueType::Variant && v.Array()->elementType != type.base)
    throw ScriptRuntimeError(
        ScriptRuntimeError::Kind::TypeMismatch,
        std::string("type mismatch: expected an array of ") + TypeName(ScriptType::Of(type.base)));
  return v;
}

std::string FormatDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-INF" : "INF";
  // Catches negative zero as well, which would otherwise show a sign in the general format.
  if (d == 0) return "0";
  char buf[64];
  // Whole numbers below 1e15 are written as integers, without exponent or point. The bound also
  // keeps the cast to int64_t in range.
  if (std::fabs(d) < 1e15 && d == std::trunc(d)) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(d));
    return std::string(buf, r.ptr);
  }
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. A whole 1e15
  // comes here too and gives 1e+15.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
  return std::string(buf, r.ptr);
}

std::string ToText(const ScriptValue& v) {
  switch (v.kind()) {
    case Kind::String:
      return std::string(v.Text());
    case Kind::Integer:
    case Kind::Int64:
      return std::to_string(v.AsInt64());
    case Kind::Double:
      return FormatDouble(v.AsDouble());
    case Kind::Boolean:
      return v.AsBoolean() ? "True" : "False";
    case Kind::Nil:
    case Kind::Array:
      break;
  }
  ThrowTypeMismatch("a text, number or Boolean", v);
}

namespace {

// The power of ten of the first significant digit (1.5e3 gives 3, 0.02 gives -2); lowest for 0.
int64_t DecimalMagnitude(std::string_view number) {
  // The exponent is taken off first and added to the position of the first non-zero digit. For
  // "12.5e3" the exponent is 3 and the whole part has two digits, so the result is 3 + 2 - 1 = 4.
  size_t e = number.find_first_of("eE");
  int64_t exponent = 0;
  if (e != std::string_view::npos) {
    size_t i = e + 1;
    bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    for (; i < number.size(); ++i)  // saturates far beyond any Double's range
      exponent = std::min<int64_t>(exponent * 10 + (number[i] - '0'), int64_t{1} << 40);
    if (negative) exponent = -exponent;
    number = number.substr(0, e);
  }
  std::string_view whole = number.substr(0, number.find('.'));
  size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos)
    return exponent + static_cast<int64_t>(whole.size() - first) - 1;
  // Without a point whole.size() + 1 lies past the end, and substr would throw; min turns that
  // into an empty fraction.
  std::string_view fraction = number.substr(std::min(whole.size() + 1, number.size()));
  first = fraction.find_first_not_of('0');
  if (first == std::string_view::npos) return INT64_MIN;
  // In "0.02" one zero precedes the 2, so the result is 0 - 1 - 1 = -2.
  return exponent - static_cast<int64_t>(first) - 1;
}

}  // namespace

DecimalRead ReadDecimal(std::string_view text) {
  DecimalRead read;
  auto r = std::from_chars(text.data(), text.data() + text.size(), read.value,
                           std::chars_format::fixed | std::chars_format::scientific);
  read.length = static_cast<size_t>(r.ptr - text.data());
  // The number was well formed but does not fit, and r.ptr still marks its end. "1e400" has
  // magnitude 400 and becomes infinity; "1e-400" has -400 and becomes 0.
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone then; which end was passed shows in the digits.
    read.tooLarge = DecimalMagnitude(text.substr(0, read.length)) >= 0;
    read.value = read.tooLarge ? HUGE_VAL : 0;
  } else if (r.ec != std::errc()) {
    read = DecimalRead{};
  }
  return read;
}

double ParseVal(std::string_view s) {
  s = TrimLeft(s);
  if (s.size() > 2 && s[0] == '&' && AsciiLower(s[1]) == 'h') {
    uint64_t v = 0;
    size_t i = 2;
    // Reads at most 16 digits after the prefix, as many as fill the 64 bits of v, and stops at the
    // first character that is no hex digit: "&hFFz" gives 255.
    for (; i < s.size() && i < 18; ++i) {
      char c = AsciiLower(s[i]);
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      if (d < 0) break;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
    return static_cast<double>(v);
  }
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string_view rest = s.substr(i);
  // from_chars would also accept "inf", "nan" or a second minus sign, so the text must go on with
  // a digit or a point here.
  if (rest.empty() || !((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.')) return 0;
  double d = ReadDecimal(rest).value;
  return negative ? -d : d;
}

TextEncoding JoinedEncoding(const ScriptValue& a, const ScriptValue& b) {
  if (a.IsString()) return a.Encoding();
  if (b.IsString()) return b.Encoding();
  return TextEncoding::UTF8;
}

}  // namespace pf::script
