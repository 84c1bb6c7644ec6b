#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptRuntimeError.h"
#include "platform/script/SizeLimits.h"

namespace pf {

// One run of a user script. Set Source (and Context when the script may use a host object),
// then Run: the whole source compiles first; with compile errors nothing runs and each error is
// reported once; otherwise the script runs to its end or to its first run-time error.
//
// The callbacks come from inside Run. A host may derive and override the Event_ methods, or
// set the std::function members, which the default Event_ methods call. Run keeps its state in
// the object and on the calling stack, never in globals, so runs on different cooperative
// threads may interleave (a callback may switch fibers).
class Script {
 public:
  enum class Result { Ok, CompileError, RuntimeError };

  Script() = default;
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;
  virtual ~Script() = default;

  std::string Source;
  ScriptContext* Context = nullptr;  // not owned; its names are bound when Run compiles

  // Statements and loop turns a run may take, where each 256 bytes of text it copies, makes or
  // searches (and of array elements it makes, moves or searches) count as one more: a runaway
  // loop then ends in a run-time error within about a second (a run never yields to the
  // loop). 0 lifts the limit.
  int64_t StepLimit = 5'000'000;
  // Bytes of texts and arrays a run may hold at once; past it the run ends in a run-time
  // error. 0 lifts the limit.
  size_t MemoryLimit = script::kMaxRunBytes;

  // What the last run took of its step budget, text bytes included.
  int64_t StepsUsed = 0;
  // Nested calls of the script's own Subs and Functions. One level takes about 1 KB of the
  // calling stack (3 KB under AddressSanitizer), which bounds what a fiber needs.
  int RecursionLimit = 100;

  std::function<std::string(const std::string& prompt)> Input;
  std::function<void(const std::string& text)> Print;
  std::function<void(int32_t line, int32_t errorNumber, const std::string& message)> CompilerError;
  std::function<void(int32_t line, const ScriptRuntimeError& error)> RuntimeError;
  // When set, called with each statement's line as the statement starts (a debugging aid).
  std::function<void(int32_t line)> Trace;

  Result Run();

 protected:
  virtual std::string Event_Input(const std::string& prompt);
  virtual void Event_Print(const std::string& text);
  virtual void Event_CompilerError(int32_t line, int32_t errorNumber, const std::string& message);
  virtual void Event_RuntimeError(int32_t line, const ScriptRuntimeError& error);

 private:
  class Host;
};

}  // namespace pf
