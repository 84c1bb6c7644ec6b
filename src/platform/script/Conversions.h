#pragma once

#include <string>
#include <string_view>

#include "platform/script/ScriptValue.h"

// How values change type: on assignment, for parameters and results, for "&" and Print, and in
// Str and Val. docs/scripting.md describes the same rules for script writers.
namespace pf::script {

// The value converted to a declared type, or ScriptRuntimeError (type mismatch, nil, overflow).
// Numbers convert among themselves (a Double to an integer type drops its fraction); nothing
// converts implicitly between texts, numbers and Booleans.
ScriptValue Coerce(const ScriptValue& value, ScriptType type);
ScriptValue CoerceElement(const ScriptValue& value, ValueType elementType);

// A number, Boolean or text as text, as "&", Print and Str write it.
std::string ToText(const ScriptValue& value);
std::string FormatDouble(double d);

// The decimal number (digits, a fraction, an exponent) at the start of text as the nearest
// Double; one too small for a Double reads as 0, one too large is tooLarge and reads as infinity.
// length is 0 when text starts with no number.
struct DecimalRead {
  double value = 0;
  size_t length = 0;
  bool tooLarge = false;
};
DecimalRead ReadDecimal(std::string_view text);

// Val: the number at the start of a text after blanks ("&h" hex too); 0 when there is none.
double ParseVal(std::string_view text);

[[noreturn]] void ThrowTypeMismatch(const char* expected, const ScriptValue& got);

// The tag for a text made from these operands: the first text's, else UTF-8.
TextEncoding JoinedEncoding(const ScriptValue& a, const ScriptValue& b);

}  // namespace pf::script
