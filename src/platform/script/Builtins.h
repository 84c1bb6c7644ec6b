#pragma once

#include <string_view>
#include <vector>

#include "platform/script/ScriptValue.h"

namespace pf::script {

class Interpreter;

using BuiltinFn = ScriptValue (*)(Interpreter& run, std::vector<ScriptValue>& args);

struct Builtin {
  std::string_view name;  // lower case
  int minArgs;
  int maxArgs;  // -1: any number
  bool returnsValue;
  BuiltinFn fn;
};

// The built-in function of that (lower-case) name, or nullptr.
const Builtin* FindBuiltin(std::string_view lowerName);

}  // namespace pf::script
