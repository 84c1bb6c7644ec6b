/*
 * Implements script values and arrays together with the accounting of their memory. Text bytes
 * live in a shared TextStore and array elements in a shared ScriptArray. ChargeTo on either one
 * settles the difference between its present capacity and what was charged before, and the
 * destructor gives the charged amount back. Each holds a shared pointer to its account, so it may
 * outlive the run that made it.
 */
#include "platform/script/ScriptValue.h"

#include "platform/script/MemoryAccount.h"

namespace pf {

TextStore::~TextStore() {
  if (account) account->Release(charged);
}

ScriptValue::ScriptValue(std::string text, TextEncoding encoding)
    : kind_(Kind::String), enc_(encoding) {
  // Empty text gets no store, which is why TextIdentity is null for it and Text falls back to an
  // empty view.
  if (!text.empty()) str_ = std::make_shared<TextStore>(std::move(text));
}

ScriptValue::ScriptValue(ScriptArrayRef array) : kind_(Kind::Array), arr_(std::move(array)) {
  // Keeps the rule that a value of kind Array has an array behind it.
  if (!arr_) kind_ = Kind::Nil;
}

// The copy shares the store, so until one of the two goes, AppendText on either has to copy the
// bytes.
ScriptValue ScriptValue::WithEncoding(TextEncoding encoding) const {
  ScriptValue v = *this;
  v.enc_ = encoding;
  return v;
}

size_t ScriptValue::AppendText(std::string_view more) {
  if (more.empty()) return 0;
  // Weak handles from TextHandle are not in this count, so they don't force a copy. Adding 3 bytes
  // to a 10-byte text returns 3 here, but 13 when the buffer is shared.
  if (str_ && str_.use_count() == 1) {
    str_->bytes.append(more);  // grows its capacity geometrically: appends are amortised
    return more.size();
  }
  std::string joined;
  joined.reserve(Text().size() + more.size());
  joined.append(Text()).append(more);
  // The new store starts uncharged; it counts in an account only after the next ChargeTo.
  str_ = std::make_shared<TextStore>(std::move(joined));
  return str_->bytes.size();
}

void ScriptValue::ChargeTo(const std::shared_ptr<script::MemoryAccount>& account) const {
  if (!str_ || !account) return;
  TextStore& store = *str_;
  if (store.account && store.account != account) return;
  // Capacity, not length, is what the buffer occupies. With 100 bytes charged and a capacity of
  // 160, 60 more are charged. The fields below change only after Charge returns, so a throw leaves
  // the earlier record in place.
  size_t now = store.bytes.capacity();
  if (now > store.charged) {
    account->Charge(now - store.charged);
  } else {
    account->Release(store.charged - now);
  }
  store.account = account;
  store.charged = now;
}

ScriptValue ScriptValue::DefaultOf(ScriptType type) {
  // A new array at each call, so two variables set to their defaults don't share elements.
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
      // Drops the fraction toward zero, so -2.7 gives -2. The double must lie within the int64_t
      // range, as the language leaves other conversions undefined.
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
      // Above 2^53 a double can't hold every integer: 9007199254740993 becomes 9007199254740992.
      return static_cast<double>(l_);
    case Kind::Double:
      return d_;
    default:
      return 0;
  }
}

ScriptArray::~ScriptArray() {
  if (account_) account_->Release(charged_);
}

void ScriptArray::ChargeTo(const std::shared_ptr<script::MemoryAccount>& account) {
  if (!account || (account_ && account_ != account)) return;
  // Clearing a vector keeps its capacity, so an emptied array stays charged until its storage
  // shrinks or it is destroyed.
  size_t now = items.capacity() * sizeof(ScriptValue);
  if (now > charged_) {
    account->Charge(now - charged_);
  } else {
    account->Release(charged_ - now);
  }
  account_ = account;
  charged_ = now;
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
  // Other kinds still take a place, so indexes match: "a", 5, "b" gives "a", "", "b".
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
  // The element type is not told: an Integer array and a String array both give "array".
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
