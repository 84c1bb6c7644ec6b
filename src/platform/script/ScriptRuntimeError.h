#pragma once

#include <stdexcept>
#include <string>

namespace pf {

// A run-time error of a script. Context methods throw it to end the run as a script error
// (an index out of range, say); the engine raises it for its own checks.
class ScriptRuntimeError : public std::runtime_error {
 public:
  enum class Kind {
    OutOfRange,
    TypeMismatch,
    DivisionByZero,
    Nil,
    UnknownMember,
    Overflow,
    StepBudget,
    Recursion,
    Host,      // thrown by a context member for its own reasons
    Internal,  // the run could not go on (memory ran out, say); the message says why
  };

  ScriptRuntimeError(Kind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind) {}

  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace pf
