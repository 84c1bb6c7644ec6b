#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/ScriptValue.h"

namespace pf {

// The host object a script reaches by bare names: a table of named properties and methods,
// looked up ignoring letter case when the script compiles. A property's getter and setter
// receive and give values of its declared type (the engine converts before the setter runs);
// a method gets its arguments converted to its parameter types. Members may throw
// ScriptRuntimeError to end the run with a run-time error on the calling line.
class ScriptContext {
 public:
  using Getter = std::function<ScriptValue()>;
  using Setter = std::function<void(const ScriptValue&)>;
  using MethodFn = std::function<ScriptValue(const std::vector<ScriptValue>& args)>;

  struct Property {
    std::string name;
    ScriptType type;
    Getter get;
    Setter set;  // empty: read-only
  };

  struct Method {
    std::string name;
    std::vector<ScriptType> params;
    std::optional<ScriptType> result;  // none: a procedure
    MethodFn call;
  };

  ScriptContext() = default;
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;
  virtual ~ScriptContext() = default;

  void AddProperty(std::string name, ScriptType type, Getter get, Setter set = {});
  // Methods of one name may differ in their number of parameters.
  void AddMethod(std::string name, std::vector<ScriptType> params, std::optional<ScriptType> result,
                 MethodFn call);

  // Properties kept in host fields. A text field keeps its bytes (the tag reads as UTF-8);
  // BindValue keeps the tag too. An array field is shared with the script, so the script's
  // Append, Redim and element writes land in the host's array.
  void BindString(std::string name, std::string* field);
  void BindValue(std::string name, ScriptType type, ScriptValue* field);
  void BindInt32(std::string name, int32_t* field);
  void BindBoolean(std::string name, bool* field);
  void BindArray(std::string name, ValueType elementType, ScriptArrayRef* field);

  const Property* FindProperty(std::string_view name) const;
  // The overload with argCount parameters, or nullptr.
  const Method* FindMethod(std::string_view name, size_t argCount) const;
  bool HasMethod(std::string_view name) const;

 private:
  // Owned through pointers: a compiled script keeps the addresses.
  std::vector<std::unique_ptr<Property>> properties_;
  std::vector<std::unique_ptr<Method>> methods_;
};

}  // namespace pf
