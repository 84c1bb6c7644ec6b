#pragma once

#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/CompileError.h"
#include "platform/script/ScriptContext.h"

namespace pf::script {

// Binds every name of a parsed program: variables to frame slots, calls to the script's own
// procedures, the context's members or the built-ins. A name that none of them knows is a
// compile error, so a script run without a context cannot use the context's names.
void Resolve(Program& program, const ScriptContext* context, std::vector<CompileError>& errors);

}  // namespace pf::script
