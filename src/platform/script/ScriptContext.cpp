/*
 * Stores the names a host offers to scripts and finds them again ignoring letter case. The Bind
 * methods are shorthands over AddProperty: each wraps a pointer to a host field in a getter and a
 * setter. Those pointers are kept as given, so the fields must stay alive as long as the
 * properties are used. Lookups scan in the order of adding, so of two equal entries the earlier
 * one wins.
 */
#include "platform/script/ScriptContext.h"

#include <memory>

#include "platform/script/ByteText.h"

namespace pf {

void ScriptContext::AddProperty(std::string name, ScriptType type, Getter get, Setter set) {
  properties_.push_back(
      std::make_unique<Property>(Property{std::move(name), type, std::move(get), std::move(set)}));
}

void ScriptContext::AddMethod(std::string name, std::vector<ScriptType> params,
                              std::optional<ScriptType> result, MethodFn call) {
  methods_.push_back(std::make_unique<Method>(
      Method{std::move(name), std::move(params), result, std::move(call)}));
}

void ScriptContext::BindString(std::string name, std::string* field) {
  // The getter copies the field at each read, so a change made by the host between two reads is
  // seen.
  AddProperty(
      std::move(name), ScriptType::Of(ValueType::String), [field] { return ScriptValue(*field); },
      [field](const ScriptValue& v) { *field = std::string(v.Text()); });
}

void ScriptContext::BindValue(std::string name, ScriptType type, ScriptValue* field) {
  AddProperty(
      std::move(name), type, [field] { return *field; },
      [field](const ScriptValue& v) { *field = v; });
}

void ScriptContext::BindInt32(std::string name, int32_t* field) {
  // The cast would cut a larger number, so it relies on the value having been converted to Integer
  // first.
  AddProperty(
      std::move(name), ScriptType::Of(ValueType::Integer), [field] { return ScriptValue(*field); },
      [field](const ScriptValue& v) { *field = static_cast<int32_t>(v.AsInt64()); });
}

void ScriptContext::BindBoolean(std::string name, bool* field) {
  AddProperty(
      std::move(name), ScriptType::Of(ValueType::Boolean), [field] { return ScriptValue(*field); },
      [field](const ScriptValue& v) { *field = v.AsBoolean(); });
}

void ScriptContext::BindArray(std::string name, ValueType elementType, ScriptArrayRef* field) {
  // A null array would read as Nil, so an unset field gets an empty array first. Assigning a whole
  // array to the property makes the field point to that array; references the host took earlier
  // keep the old one.
  if (!*field) *field = ScriptArray::Make(elementType);
  AddProperty(
      std::move(name), ScriptType::ArrayOf(elementType), [field] { return ScriptValue(*field); },
      [field](const ScriptValue& v) { *field = v.Array(); });
}

const ScriptContext::Property* ScriptContext::FindProperty(std::string_view name) const {
  for (const auto& p : properties_)
    if (script::EqualsIgnoreCase(p->name, name)) return p.get();
  return nullptr;
}

const ScriptContext::Method* ScriptContext::FindMethod(std::string_view name,
                                                       size_t argCount) const {
  for (const auto& m : methods_)
    if (m->params.size() == argCount && script::EqualsIgnoreCase(m->name, name)) return m.get();
  return nullptr;
}

// Ignores the argument count: for a name added only with two parameters, FindMethod with 1 gives
// nullptr while this gives true.
bool ScriptContext::HasMethod(std::string_view name) const {
  for (const auto& m : methods_)
    if (script::EqualsIgnoreCase(m->name, name)) return true;
  return false;
}

}  // namespace pf
