#include "platform/script/ScriptValue.h"

namespace pf {

ScriptValue::ScriptValue(std::string text, TextEncoding encoding)
    : kind_(Kind::String), enc_(encoding) {
  if (!text.empty()) str_ = std::make_shared<const std::string>(std::move(text));
}

ScriptValue::ScriptValue(ScriptArrayRef array) : kind_(Kind::Array), arr_(std::move(array)) {
  if (!arr_) kind_ = Kind::Nil;
}

ScriptValue ScriptValue::FromBuffer(std::shared_ptr<const std::string> buffer,
                                    TextEncoding encoding) {
  ScriptValue v;
  v.kind_ = Kind::String;
  v.enc_ = encoding;
  if (buffer && !buffer->empty()) v.str_ = std::move(buffer);
  return v;
}

ScriptValue ScriptValue::WithEncoding(TextEncoding encoding) const {
  return FromBuffer(str_, encoding);
}

ScriptValue ScriptValue::DefaultOf(ScriptType type) {
  if (type.array) return ScriptValue(ScriptArray::Make(type.base));
  switch (type.base) {
    case ValueType::Variant:
      return ScriptValue();
    case ValueType::String:
      return ScriptValue(std::string());
    case ValueType::Integer:
      return ScriptValue(int32_t{0});
    case ValueType::Int64:
      return ScriptValue(int64_t{0});
    case ValueType::Double:
      return ScriptValue(0.0);
    case ValueType::Boolean:
      return ScriptValue(false);
  }
  return ScriptValue();
}

int64_t ScriptValue::AsInt64() const {
  switch (kind_) {
    case Kind::Integer:
      return i_;
    case Kind::Int64:
      return l_;
    case Kind::Double:
      return static_cast<int64_t>(d_);
    default:
      return 0;
  }
}

double ScriptValue::AsDouble() const {
  switch (kind_) {
    case Kind::Integer:
      return i_;
    case Kind::Int64:
      return static_cast<double>(l_);
    case Kind::Double:
      return d_;
    default:
      return 0;
  }
}

ScriptArrayRef ScriptArray::FromStrings(const std::vector<std::string>& texts) {
  auto array = Make(ValueType::String);
  array->items.reserve(texts.size());
  for (const std::string& t : texts) array->items.emplace_back(t);
  return array;
}

std::vector<std::string> ScriptArray::Strings() const {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const ScriptValue& v : items) out.emplace_back(v.IsString() ? v.Text() : std::string_view());
  return out;
}

const char* TypeName(ScriptValue::Kind kind) {
  switch (kind) {
    case ScriptValue::Kind::Nil:
      return "Nil";
    case ScriptValue::Kind::Boolean:
      return "Boolean";
    case ScriptValue::Kind::Integer:
      return "Integer";
    case ScriptValue::Kind::Int64:
      return "Int64";
    case ScriptValue::Kind::Double:
      return "Double";
    case ScriptValue::Kind::String:
      return "String";
    case ScriptValue::Kind::Array:
      return "array";
  }
  return "?";
}

const char* TypeName(ScriptType type) {
  if (type.array) return "array";
  switch (type.base) {
    case ValueType::Variant:
      return "Variant";
    case ValueType::String:
      return "String";
    case ValueType::Integer:
      return "Integer";
    case ValueType::Int64:
      return "Int64";
    case ValueType::Double:
      return "Double";
    case ValueType::Boolean:
      return "Boolean";
  }
  return "?";
}

}  // namespace pf
