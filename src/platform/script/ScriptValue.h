#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The tag a script text carries beside its bytes. Marking changes only the tag; the host
// converts (the engine never re-encodes).
enum class TextEncoding : uint8_t { None, UTF8, UTF16, ShiftJIS, EUCJP };

// Declared types of variables, parameters, results and array elements. Variant holds anything.
enum class ValueType : uint8_t { Variant, String, Integer, Int64, Double, Boolean };

struct ScriptType {
  ValueType base = ValueType::Variant;
  bool array = false;

  static constexpr ScriptType Of(ValueType t) { return {t, false}; }
  static constexpr ScriptType ArrayOf(ValueType t) { return {t, true}; }
  bool operator==(const ScriptType&) const = default;
};

class ScriptArray;
using ScriptArrayRef = std::shared_ptr<ScriptArray>;

// One script value. Texts are immutable shared byte buffers, so passing a 100 KB page around
// copies a pointer; arrays are shared objects, so an assignment or argument refers to the same
// array (as in the BASICs scripts are written for).
class ScriptValue {
 public:
  enum class Kind : uint8_t { Nil, Boolean, Integer, Int64, Double, String, Array };

  ScriptValue() = default;
  explicit ScriptValue(bool b) : kind_(Kind::Boolean), b_(b) {}
  explicit ScriptValue(int32_t i) : kind_(Kind::Integer), i_(i) {}
  explicit ScriptValue(int64_t l) : kind_(Kind::Int64), l_(l) {}
  explicit ScriptValue(double d) : kind_(Kind::Double), d_(d) {}
  explicit ScriptValue(std::string text, TextEncoding encoding = TextEncoding::UTF8);
  explicit ScriptValue(std::string_view text, TextEncoding encoding = TextEncoding::UTF8)
      : ScriptValue(std::string(text), encoding) {}
  explicit ScriptValue(const char* text) : ScriptValue(std::string(text)) {}
  explicit ScriptValue(ScriptArrayRef array);

  // The default of a declared type: "", 0, 0.0, False, a new empty array, or nil for Variant.
  static ScriptValue DefaultOf(ScriptType type);

  Kind kind() const { return kind_; }
  bool IsNil() const { return kind_ == Kind::Nil; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsInteger() const { return kind_ == Kind::Integer || kind_ == Kind::Int64; }
  bool IsNumber() const { return IsInteger() || kind_ == Kind::Double; }

  // Raw accessors: valid only for the matching kind (numbers convert among themselves).
  bool AsBoolean() const { return b_; }
  int64_t AsInt64() const;
  double AsDouble() const;
  std::string_view Text() const { return str_ ? std::string_view(*str_) : std::string_view(); }
  const std::shared_ptr<const std::string>& TextBuffer() const { return str_; }
  TextEncoding Encoding() const { return enc_; }
  const ScriptArrayRef& Array() const { return arr_; }

  // A text with the same bytes and another tag.
  ScriptValue WithEncoding(TextEncoding encoding) const;
  static ScriptValue FromBuffer(std::shared_ptr<const std::string> buffer, TextEncoding encoding);

 private:
  Kind kind_ = Kind::Nil;
  TextEncoding enc_ = TextEncoding::None;
  union {
    bool b_;
    int32_t i_;
    int64_t l_ = 0;
    double d_;
  };
  std::shared_ptr<const std::string> str_;  // null = empty text
  ScriptArrayRef arr_;
};

// A one-dimensional array, indexed from 0, whose elements are converted to elementType.
class ScriptArray {
 public:
  explicit ScriptArray(ValueType elementType) : elementType(elementType) {}

  static ScriptArrayRef Make(ValueType elementType) {
    return std::make_shared<ScriptArray>(elementType);
  }
  static ScriptArrayRef FromStrings(const std::vector<std::string>& texts);
  std::vector<std::string> Strings() const;  // text elements as bytes; others give ""

  int64_t Ubound() const { return static_cast<int64_t>(items.size()) - 1; }

  ValueType elementType;
  std::vector<ScriptValue> items;
};

const char* TypeName(ScriptValue::Kind kind);
const char* TypeName(ScriptType type);

}  // namespace pf
