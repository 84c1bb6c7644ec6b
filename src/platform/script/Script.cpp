/*
 * Carries one script run from source text to a result. Run tokenizes, parses and resolves the
 * source into one error list, and builds an interpreter only when that list is empty. While the
 * interpreter runs, Host passes its input, print and trace requests back to the Script object.
 * Failures, whether script errors or standard exceptions, leave through the Event_ methods, and
 * Run returns a Result.
 */
#include "platform/script/Script.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/script/CompileError.h"
#include "platform/script/Interpreter.h"
#include "platform/script/Lexer.h"
#include "platform/script/Parser.h"
#include "platform/script/Resolver.h"

namespace pf {

namespace {

ScriptRuntimeError InternalError(const std::exception& e) {
  // These two get fixed wording because the text of what() differs between standard libraries.
  std::string message = dynamic_cast<const std::bad_alloc*>(&e)      ? "out of memory"
                        : dynamic_cast<const std::length_error*>(&e) ? "value too large"
                                                                     : e.what();
  return ScriptRuntimeError(ScriptRuntimeError::Kind::Internal, message);
}

}  // namespace

// Being nested in Script lets it call the protected Event_ methods, and they are virtual, so a
// derived host's overrides get the calls. HostTrace calls the member without testing it: calling
// an empty std::function throws, so the interpreter is told whether Trace is set.
class Script::Host : public script::RunHost {
 public:
  explicit Host(Script& script) : script_(script) {}
  std::string HostInput(const std::string& prompt) override { return script_.Event_Input(prompt); }
  void HostPrint(const std::string& text) override { script_.Event_Print(text); }
  void HostTrace(int line) override { script_.Trace(line); }

 private:
  Script& script_;
};

Script::Result Script::Run() {
  StepsUsed = 0;
  std::vector<CompileError> errors;
  script::Program program = script::Parse(script::Tokenize(Source), errors);
  script::Resolve(program, Context, errors);
  if (!errors.empty()) {
    std::stable_sort(errors.begin(), errors.end(),
                     [](const CompileError& a, const CompileError& b) { return a.line < b.line; });
    int32_t last = 0;
    for (const CompileError& e : errors) {
      if (e.line == last) continue;  // the first error of a line says enough
      last = e.line;
      Event_CompilerError(e.line, static_cast<int32_t>(e.number), e.message);
    }
    return Result::CompileError;
  }
  Host host(*this);
  // Unlike the other two limits, 0 does not lift this one: 0 or less becomes 1.
  int depth = std::max(1, RecursionLimit);
  script::Interpreter interpreter(program, host,
                                  {StepLimit, depth, MemoryLimit, static_cast<bool>(Trace)});
  Result result = Result::Ok;
  try {
    interpreter.Run();
  } catch (const ScriptRuntimeError& error) {
    // Set before the event, so that a handler can already read StepsUsed.
    StepsUsed = interpreter.steps();
    Event_RuntimeError(interpreter.line(), error);
    result = Result::RuntimeError;
  } catch (const std::exception& e) {
    // Memory may still run out below the size caps (many large texts at once), and a faulty
    // script must never take the application down.
    StepsUsed = interpreter.steps();
    Event_RuntimeError(interpreter.line(), InternalError(e));
    result = Result::RuntimeError;
  }
  StepsUsed = interpreter.steps();
  return result;
}

std::string Script::Event_Input(const std::string& prompt) {
  return Input ? Input(prompt) : std::string();
}

void Script::Event_Print(const std::string& text) {
  if (Print) Print(text);
}

void Script::Event_CompilerError(int32_t line, int32_t errorNumber, const std::string& message) {
  if (CompilerError) CompilerError(line, errorNumber, message);
}

void Script::Event_RuntimeError(int32_t line, const ScriptRuntimeError& error) {
  if (RuntimeError) RuntimeError(line, error);
}

}  // namespace pf
