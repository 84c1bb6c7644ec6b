/*
 * Converts a dynamic value to text, number or Boolean by visiting whichever alternative it holds.
 * Integer and Boolean reads return their own type directly and otherwise go through DoubleValue,
 * except that text read as a Boolean is compared with a word.
 */
#include "platform/core/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pf {

namespace {

// Leading number of a text, as a BASIC Val reads it; 0 when there is none.
double LeadingNumber(const std::string& s) {
  const char* begin = s.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  char* end = nullptr;
  double d = std::strtod(begin, &end);
  // Trailing text is ignored, so "12 apples" gives 12, while "inf" or an overflowing "1e999" gives
  // 0.
  if (end == begin || !std::isfinite(d)) return 0;
  return d;
}

}  // namespace

std::string Variant::StringValue() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
      std::snprintf(buf, sizeof buf, "%.15g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v_);
}

double Variant::DoubleValue() const {
  struct Visitor {
    double operator()(std::monostate) const { return 0; }
    double operator()(bool b) const { return b ? 1 : 0; }
    double operator()(int64_t i) const { return static_cast<double>(i); }
    double operator()(double d) const { return d; }
    double operator()(const std::string& s) const { return LeadingNumber(s); }
  };
  return std::visit(Visitor{}, v_);
}

int64_t Variant::IntegerValue() const {
  // Returned directly because a double cannot hold every integer beyond 2^53 exactly.
  if (const auto* i = std::get_if<int64_t>(&v_)) return *i;
  double d = DoubleValue();
  // Out-of-range values saturate rather than overflow.
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

bool Variant::BooleanValue() const {
  if (const auto* b = std::get_if<bool>(&v_)) return *b;
  if (const auto* s = std::get_if<std::string>(&v_)) {
    // Setting bit 0x20 folds case: 'T' (0x54) becomes 't' (0x74). Text such as "1" is therefore
    // false here, although IntegerValue reads it as 1.
    return s->size() == 4 && (((*s)[0] | 0x20) == 't') && (((*s)[1] | 0x20) == 'r') &&
           (((*s)[2] | 0x20) == 'u') && (((*s)[3] | 0x20) == 'e');
  }
  return DoubleValue() != 0;
}

}  // namespace pf
