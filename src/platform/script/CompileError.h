#pragma once

#include <cstdint>
#include <string>

namespace pf {

// Our compile error numbers; docs/scripting.md lists them for script writers.
enum class CompileErrorNumber : int32_t {
  Syntax = 1,
  UnterminatedString = 2,
  BadNumber = 3,
  UnknownName = 4,
  AlreadyDeclared = 5,
  ArgumentCount = 6,
  NotAValue = 7,
  BlockNotClosed = 8,
  UnexpectedBlockEnd = 9,
  ExitOutsideBlock = 10,
  ReturnMisplaced = 11,
  NotAssignable = 12,
  UnknownType = 13,
  TooDeep = 14,
  ProcedureInBlock = 15,
};

struct CompileError {
  int32_t line;
  CompileErrorNumber number;
  std::string message;
};

}  // namespace pf
