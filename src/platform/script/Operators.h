#pragma once

#include "platform/script/Ast.h"
#include "platform/script/ScriptValue.h"

namespace pf::script {

// Arithmetic, "+" on texts, "&" and the comparisons. And, Or and Xor on Booleans are decided in
// the interpreter (they skip their right side); here they are the bitwise forms and the
// Boolean forms once both sides are known.
ScriptValue Binary(Op op, const ScriptValue& a, const ScriptValue& b);
ScriptValue Unary(Op op, const ScriptValue& v);

// "=" as a script sees it: numbers by value, texts ignoring ASCII letter case.
bool ValuesEqual(const ScriptValue& a, const ScriptValue& b);

}  // namespace pf::script
