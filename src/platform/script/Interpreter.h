#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/Ast.h"
#include "platform/script/MemoryAccount.h"
#include "platform/script/TextCursors.h"

namespace pf::script {

// What a run asks of whoever runs it: the script's Input and Print.
class RunHost {
 public:
  virtual std::string HostInput(const std::string& prompt) = 0;
  virtual void HostPrint(const std::string& text) = 0;
  // Each statement as it starts, when the run traces.
  virtual void HostTrace(int /*line*/) {}

 protected:
  ~RunHost() = default;
};

// Walks a resolved program. All run state lives here and on the calling stack, so runs on
// different cooperative threads never meet.
class Interpreter {
 public:
  struct Limits {
    int64_t steps;  // statements and loop turns, and each kBytesPerStep bytes of text made; 0: none
    int depth;      // nested calls of the script's own procedures
    size_t memory;  // bytes of texts and arrays held at once; 0: no limit
    bool trace = false;  // report each statement to the host
  };
  static constexpr size_t kBytesPerStep = 256;

  Interpreter(const Program& program, RunHost& host, Limits limits);

  // Runs the main program; a ScriptRuntimeError leaves with line() set to where it stopped.
  void Run();
  int line() const { return line_; }
  int64_t steps() const { return steps_; }

  RunHost& host() { return host_; }
  TextCursors& cursors() { return cursors_; }

  // Counts bytes copied, made or searched against the step budget.
  void Work(size_t bytes);
  // Counts a text or an array's element slots as held by this run (see MemoryAccount).
  void Hold(const ScriptValue& value);
  // A new array: its slots and each of its texts.
  void HoldAll(const ScriptArrayRef& array);

 private:
  enum class Flow : uint8_t { Normal, ExitFor, ExitDo, ExitWhile, ExitProc };

  Flow ExecBlock(const Block& block);
  Flow Exec(const Stmt& s);
  Flow ExecFor(const Stmt& s);
  // Adds the step to a For loop's variable; false when the loop has reached a bound that the
  // variable's type cannot step past, which ends the loop as passing its limit would.
  bool StepOn(const Expr& target, const ScriptValue& step, const ScriptValue& limit, bool up);
  Flow ExecForEach(const Stmt& s);
  Flow ExecDo(const Stmt& s);
  Flow ExecSelect(const Stmt& s);
  static bool CaseTest(Op op, const ScriptValue& subject, const ScriptValue& test);
  void ExecDim(const Stmt& s);
  void Assign(const Expr& target, ScriptValue value);

  ScriptValue Eval(const Expr& e);
  ScriptValue EvalCall(const Expr& e);
  ScriptValue EvalBinary(const Expr& e);
  bool AppendInPlace(const Stmt& s);
  // What a builtin or method gave: counted when it made new bytes rather than passing on
  // those of an argument.
  void Account(const ScriptValue& result, const std::vector<ScriptValue>& args);
  ScriptValue CallProc(const Proc& proc, const std::vector<ExprPtr>& args);
  ScriptValue CallMethod(const ScriptContext::Method& m, std::vector<ScriptValue> args);
  ScriptValue EvalIndex(const Expr& e);
  bool Truth(const Expr& e);

  ScriptValue& Slot(const Expr& e) {
    return e.ref == Ref::Global ? globals_[e.slot] : (*locals_)[e.slot];
  }
  void Tick();
  void CheckBudget();

  const Program& program_;
  RunHost& host_;
  Limits limits_;
  std::vector<ScriptValue> globals_;
  std::vector<ScriptValue>* locals_ = nullptr;
  const Proc* proc_ = nullptr;
  int64_t steps_ = 0;
  size_t workBytes_ = 0;  // below kBytesPerStep, not yet a step
  std::shared_ptr<MemoryAccount> memory_;
  int depth_ = 0;
  uintptr_t stackStart_ = 0;
  int line_ = 0;
  TextCursors cursors_;
};

}  // namespace pf::script
