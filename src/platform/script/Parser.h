#pragma once

#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/CompileError.h"
#include "platform/script/Lexer.h"

namespace pf::script {

// Recursive descent for statements, precedence climbing for expressions. After an error the
// parser skips to the next line, so later lines are still checked.
Program Parse(std::vector<Token> tokens, std::vector<CompileError>& errors);

}  // namespace pf::script
