#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

namespace script {
class MemoryAccount;
}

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

// The bytes of a text, shared by every value that holds them. A run that made them counts
// them in its account until they go.
struct TextStore {
  TextStore() = default;
  explicit TextStore(std::string b) : bytes(std::move(b)) {}
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;
  ~TextStore();

  std::string bytes;
  std::shared_ptr<script::MemoryAccount> account;
  size_t charged = 0;
};

// One script value. Texts are shared byte buffers, so passing a 100 KB page around copies a
// pointer; arrays are shared objects, so an assignment or argument refers to the same array
// (as in the BASICs scripts are written for).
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
  std::string_view Text() const {
    return str_ ? std::string_view(str_->bytes) : std::string_view();
  }
  TextEncoding Encoding() const { return enc_; }
  const ScriptArrayRef& Array() const { return arr_; }

  // Which buffer a text is: equal for values that share their bytes; null for "".
  const void* TextIdentity() const { return str_.get(); }
  std::weak_ptr<const void> TextHandle() const { return str_; }

  // A text with the same bytes and another tag.
  ScriptValue WithEncoding(TextEncoding encoding) const;

  // Appends to this text (a String) in place when no other value shares its bytes, else into
  // a copy, and gives the bytes written. A text only ever grows at its end in place, so what
  // is known about its beginning stays true.
  size_t AppendText(std::string_view more);

  // Counts the text in account unless some run's account counts it already; a text that grew
  // in place has the growth counted. Throws ScriptRuntimeError past the account's limit.
  void ChargeTo(const std::shared_ptr<script::MemoryAccount>& account) const;

 private:
  Kind kind_ = Kind::Nil;
  TextEncoding enc_ = TextEncoding::None;
  union {
    bool b_;
    int32_t i_;
    int64_t l_ = 0;
    double d_;
  };
  std::shared_ptr<TextStore> str_;  // null = empty text
  ScriptArrayRef arr_;
};

// A one-dimensional array, indexed from 0, whose elements are converted to elementType.
class ScriptArray {
 public:
  explicit ScriptArray(ValueType elementType) : elementType(elementType) {}
  ScriptArray(const ScriptArray&) = delete;
  ScriptArray& operator=(const ScriptArray&) = delete;
  ~ScriptArray();

  static ScriptArrayRef Make(ValueType elementType) {
    return std::make_shared<ScriptArray>(elementType);
  }
  static ScriptArrayRef FromStrings(const std::vector<std::string>& texts);
  std::vector<std::string> Strings() const;  // text elements as bytes; others give ""

  int64_t Ubound() const { return static_cast<int64_t>(items.size()) - 1; }

  // Counts the element slots (not the texts in them) in account unless another run's account
  // counts them; a change of size since the last call is counted or given back.
  void ChargeTo(const std::shared_ptr<script::MemoryAccount>& account);

  ValueType elementType;
  std::vector<ScriptValue> items;

 private:
  std::shared_ptr<script::MemoryAccount> account_;
  size_t charged_ = 0;
};

const char* TypeName(ScriptValue::Kind kind);
const char* TypeName(ScriptType type);

}  // namespace pf
