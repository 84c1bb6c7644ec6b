/*
 * Computes the script's operators on values, keeping no state between calls. Binary picks a path
 * from the operator and the operand kinds: whole numbers are worked out in 64 bits and narrowed
 * afterwards, comparisons all go through one ordering function, and other numbers are computed as
 * Double. Operands that don't fit the operator, whole-number overflow and division by zero leave
 * as ScriptRuntimeError.
 */
#include "platform/script/Operators.h"

#include <cmath>
#include <cstdint>

#include "platform/script/ByteText.h"
#include "platform/script/Conversions.h"
#include "platform/script/ScriptRuntimeError.h"
#include "platform/script/SizeLimits.h"

namespace pf::script {

using Kind = ScriptValue::Kind;

namespace {

[[noreturn]] void Mismatch(const char* what, const ScriptValue& a, const ScriptValue& b) {
  // Nil on either side is reported as such, ahead of any mismatch of types.
  if (a.IsNil() || b.IsNil()) throw ScriptRuntimeError(ScriptRuntimeError::Kind::Nil, "nil value");
  throw ScriptRuntimeError(
      ScriptRuntimeError::Kind::TypeMismatch,
      std::string("type mismatch: ") + TypeName(a.kind()) + " " + what + " " + TypeName(b.kind()));
}

// A value that isn't a string counts as 0 here, since its text has not been made yet.
size_t TextSize(const ScriptValue& v) {
  return v.IsString() ? v.Text().size() : 0;
}

[[noreturn]] void Overflow() {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::Overflow, "number out of range");
}

[[noreturn]] void DivisionByZero() {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::DivisionByZero, "division by zero");
}

// Two Integers give an Integer while the result fits, else an Int64.
ScriptValue IntegerResult(int64_t v, bool narrow) {
  // narrow means both operands were Integer: 2147483647 + 1 then becomes the Int64 2147483648,
  // while any Int64 operand keeps the result an Int64.
  if (narrow && v >= INT32_MIN && v <= INT32_MAX) return ScriptValue(static_cast<int32_t>(v));
  return ScriptValue(v);
}

ScriptValue IntegerArith(Op op, int64_t x, int64_t y, bool narrow) {
  int64_t r = 0;
  switch (op) {
    case Op::Add:
      if (__builtin_add_overflow(x, y, &r)) Overflow();
      break;
    case Op::Sub:
      if (__builtin_sub_overflow(x, y, &r)) Overflow();
      break;
    case Op::Mul:
      if (__builtin_mul_overflow(x, y, &r)) Overflow();
      break;
    case Op::IntDiv:
      if (y == 0) DivisionByZero();
      // The one quotient that does not fit in 64 bits; the division itself would be undefined.
      if (x == INT64_MIN && y == -1) Overflow();
      r = x / y;
      break;
    case Op::Mod:
      if (y == 0) DivisionByZero();
      // INT64_MIN % -1 is undefined in C++, and the remainder by -1 is 0 for every x.
      r = (y == -1) ? 0 : x % y;
      break;
    default:
      break;
  }
  return IntegerResult(r, narrow);
}

int64_t ToIntegerOperand(const ScriptValue& v) {
  if (v.kind() != Kind::Double) return v.AsInt64();
  double d = std::trunc(v.AsDouble());
  // Written as a negated range so that NaN fails it too. The upper bound is exclusive because 2^63
  // itself doesn't fit.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) Overflow();
  return static_cast<int64_t>(d);
}

// Binary tests for exactly -1 and 1, so a branch here must return those values and not just a
// sign. op only chooses the wording of the error.
int Order(const ScriptValue& a, const ScriptValue& b, Op op) {
  if (a.IsNumber() && b.IsNumber()) {
    // Whole numbers are compared as such because a Double cannot tell neighbours apart above 2^53.
    if (a.IsInteger() && b.IsInteger()) {
      int64_t x = a.AsInt64(), y = b.AsInt64();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : (x == y ? 0 : 2));  // 2: NaN, unordered
  }
  if (a.IsString() && b.IsString()) return CompareIgnoreCase(a.Text(), b.Text());
  if (a.kind() == Kind::Boolean && b.kind() == Kind::Boolean)
    return int(a.AsBoolean()) - int(b.AsBoolean());
  Mismatch(op == Op::Eq || op == Op::Ne ? "compared with" : "ordered against", a, b);
}

ScriptValue Logical(Op op, const ScriptValue& a, const ScriptValue& b) {
  if (a.kind() == Kind::Boolean && b.kind() == Kind::Boolean) {
    bool x = a.AsBoolean(), y = b.AsBoolean();
    return ScriptValue(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
  }
  // Bitwise on integers: 6 And 3 is 2. A Boolean paired with an integer is a mismatch.
  if (a.IsInteger() && b.IsInteger()) {
    int64_t x = a.AsInt64(), y = b.AsInt64();
    int64_t r = op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y);
    return IntegerResult(r, a.kind() == Kind::Integer && b.kind() == Kind::Integer);
  }
  Mismatch(op == Op::And ? "And" : op == Op::Or ? "Or" : "Xor", a, b);
}

}  // namespace

bool ValuesEqual(const ScriptValue& a, const ScriptValue& b) {
  // Kinds that cannot be compared throw instead of giving false; NaN is unequal to everything,
  // itself included.
  return Order(a, b, Op::Eq) == 0;
}

ScriptValue Binary(Op op, const ScriptValue& a, const ScriptValue& b) {
  switch (op) {
    case Op::Concat: {
      CheckTextSize(TextSize(a) + TextSize(b));  // before copying a
      std::string s = ToText(a);
      if (b.IsString()) {
        s.append(b.Text());
      } else {
        s += ToText(b);
        // The first check counted b as 0, so its length is only known now.
        CheckTextSize(s.size());
      }
      return ScriptValue(std::move(s), JoinedEncoding(a, b));
    }
    case Op::Add:
      if (a.IsString() && b.IsString()) {
        if (b.Text().empty()) return a;
        // The result carries a's encoding on each path, even when all its bytes come from b.
        if (a.Text().empty()) return b.WithEncoding(a.Encoding());
        CheckTextSize(a.Text().size() + b.Text().size());
        std::string s;
        s.reserve(a.Text().size() + b.Text().size());
        s.append(a.Text()).append(b.Text());
        return ScriptValue(std::move(s), a.Encoding());
      }
      // A text and a number end in the mismatch below: "1" + 2 is an error, not a joining.
      [[fallthrough]];
    case Op::Sub:
    case Op::Mul:
      if (!a.IsNumber() || !b.IsNumber())
        Mismatch(op == Op::Add ? "+" : op == Op::Sub ? "-" : "*", a, b);
      if (a.IsInteger() && b.IsInteger())
        return IntegerArith(op, a.AsInt64(), b.AsInt64(),
                            a.kind() == Kind::Integer && b.kind() == Kind::Integer);
      {
        double x = a.AsDouble(), y = b.AsDouble();
        return ScriptValue(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
      }
    case Op::Div: {
      if (!a.IsNumber() || !b.IsNumber()) Mismatch("/", a, b);
      double y = b.AsDouble();
      // Also catches negative zero. The result is a Double even for whole operands, so 6 / 3 is
      // 2.0.
      if (y == 0) DivisionByZero();
      return ScriptValue(a.AsDouble() / y);
    }
    case Op::IntDiv:
    case Op::Mod:
      if (!a.IsNumber() || !b.IsNumber()) Mismatch(op == Op::Mod ? "Mod" : "\\", a, b);
      return IntegerArith(op, ToIntegerOperand(a), ToIntegerOperand(b),
                          a.kind() == Kind::Integer && b.kind() == Kind::Integer);
    case Op::Pow:
      if (!a.IsNumber() || !b.IsNumber()) Mismatch("^", a, b);
      return ScriptValue(std::pow(a.AsDouble(), b.AsDouble()));
    case Op::Eq:
      return ScriptValue(Order(a, b, op) == 0);
    case Op::Ne:
      // The unordered 2 counts as different, so NaN <> NaN is true.
      return ScriptValue(Order(a, b, op) != 0);
    case Op::Lt:
      return ScriptValue(Order(a, b, op) == -1);
    case Op::Gt:
      return ScriptValue(Order(a, b, op) == 1);
    case Op::Le: {
      int o = Order(a, b, op);
      return ScriptValue(o == -1 || o == 0);
    }
    case Op::Ge: {
      int o = Order(a, b, op);
      // Spelled out because o >= 0 would let in the 2 that stands for NaN.
      return ScriptValue(o == 1 || o == 0);
    }
    case Op::And:
    case Op::Or:
    case Op::Xor:
      return Logical(op, a, b);
    case Op::Neg:
    case Op::Not:
      break;
  }
  return ScriptValue();
}

ScriptValue Unary(Op op, const ScriptValue& v) {
  if (op == Op::Not) {
    if (v.kind() == Kind::Boolean) return ScriptValue(!v.AsBoolean());
    // The operand is widened with its sign, so the complement still fits in 32 bits: Not 5 is -6.
    if (v.kind() == Kind::Integer) return ScriptValue(static_cast<int32_t>(~v.AsInt64()));
    if (v.kind() == Kind::Int64) return ScriptValue(~v.AsInt64());
    ThrowTypeMismatch("a Boolean or an integer", v);
  }
  switch (v.kind()) {
    case Kind::Integer:
      // Negated in 64 bits, so -2147483648 turns into the Int64 2147483648 instead of overflowing.
      return IntegerResult(-v.AsInt64(), true);
    case Kind::Int64:
      if (v.AsInt64() == INT64_MIN) Overflow();
      return ScriptValue(-v.AsInt64());
    case Kind::Double:
      return ScriptValue(-v.AsDouble());
    default:
      ThrowTypeMismatch("a number", v);
  }
}

}  // namespace pf::script
