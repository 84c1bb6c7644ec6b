#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace pf {

// A small dynamic value: nil, Boolean, integer, floating point or byte string. Reads convert
// the way the system's code expects ("12" reads as 12, 0 reads as "0", nil as 0 or "").
class Variant {
 public:
  Variant() = default;
  Variant(bool v) : v_(v) {}                               // NOLINT
  Variant(int v) : v_(static_cast<int64_t>(v)) {}          // NOLINT
  Variant(int64_t v) : v_(v) {}                            // NOLINT
  Variant(double v) : v_(v) {}                             // NOLINT
  Variant(std::string v) : v_(std::move(v)) {}             // NOLINT
  Variant(const char* v) : v_(std::string(v ? v : "")) {}  // NOLINT

  bool IsNil() const { return std::holds_alternative<std::monostate>(v_); }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsNumeric() const {
    return std::holds_alternative<int64_t>(v_) || std::holds_alternative<double>(v_);
  }

  std::string StringValue() const;
  int64_t IntegerValue() const;
  double DoubleValue() const;
  bool BooleanValue() const;

  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string> v_;
};

}  // namespace pf
