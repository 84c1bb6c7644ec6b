/*
 * Runs a resolved program by walking its tree of statements and expressions. Run builds the main
 * frame and executes its body; Exec handles one statement, calling Eval for values and Assign for
 * stores, and ExecBlock passes any Exit or Return upwards as a Flow until the loop or procedure it
 * belongs to takes it. locals_ and proc_ name the running procedure, and CallProc switches them
 * for the length of a call. Statements, loop passes and bytes handled all count against one step
 * budget, and texts and arrays are charged to memory_. Failures leave as ScriptRuntimeError, with
 * line_ at the place reached.
 */
#include "platform/script/Interpreter.h"

#include <algorithm>
#include <string_view>

#include "platform/script/Builtins.h"
#include "platform/script/Conversions.h"
#include "platform/script/Operators.h"
#include "platform/script/ScriptRuntimeError.h"
#include "platform/script/SizeLimits.h"

namespace pf::script {

namespace {

using Kind = ScriptValue::Kind;

// The calling stack a run may use below where it began, whatever the calls look like (each
// level's expressions and blocks add to it): a cooperative thread has 1 MiB in all.
constexpr uintptr_t kMaxStackBytes = 512 * 1024;

// Stands for the current stack depth; CallProc subtracts it from the position noted in Run, which
// relies on a stack that grows downwards.
uintptr_t StackPosition() {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

[[noreturn]] void OutOfRange(int64_t index, const ScriptArray& array) {
  throw ScriptRuntimeError(ScriptRuntimeError::Kind::OutOfRange,
                           "index " + std::to_string(index) + " out of range (upper bound " +
                               std::to_string(array.Ubound()) + ")");
}

// A Dim or Redim size: too large is the same error as an Append past the cap.
void CheckUpperBound(int64_t ubound, const ScriptArray& array) {
  if (ubound >= kMaxArrayElements) CheckArraySize(static_cast<size_t>(ubound) + 1);
  // -1 is allowed and means an empty array, as callers use ubound + 1 as the element count.
  if (ubound < -1) OutOfRange(ubound, array);
}

// One value per slot, each with its type's default. The vector gets its full size here and does
// not grow during the call, so references to slots stay valid while expressions run.
std::vector<ScriptValue> NewFrame(const Proc& proc) {
  std::vector<ScriptValue> frame;
  frame.reserve(proc.slots.size());
  for (ScriptType t : proc.slots) frame.push_back(ScriptValue::DefaultOf(t));
  return frame;
}

const ScriptArrayRef& AsArray(const ScriptValue& v) {
  if (!v.IsArray()) ThrowTypeMismatch("an array", v);
  return v.Array();
}

// A Double index loses its fraction, so a(2.9) means a(2).
int64_t AsIndex(const ScriptValue& v) {
  if (!v.IsNumber()) ThrowTypeMismatch("a number", v);
  return CoerceElement(v, ValueType::Int64).AsInt64();
}

}  // namespace

Interpreter::Interpreter(const Program& program, RunHost& host, Limits limits)
    : program_(program),
      host_(host),
      limits_(limits),
      memory_(std::make_shared<MemoryAccount>(limits.memory)) {}

void Interpreter::Run() {
  // Must be set before any procedure call, since CallProc measures stack use from here.
  stackStart_ = StackPosition();
  globals_ = NewFrame(program_.main);
  // The main body's local variables are the globals: both names lead to the same frame until
  // CallProc switches locals_.
  locals_ = &globals_;
  proc_ = &program_.main;
  // The Flow that comes back is dropped, so one that no statement took simply ends the run.
  ExecBlock(program_.main.body);
}

void Interpreter::CheckBudget() {
  // A limit of 0 or less means no limit. With a limit of 100, step 100 still runs and step 101
  // throws.
  if (limits_.steps > 0 && steps_ > limits_.steps)
    throw ScriptRuntimeError(ScriptRuntimeError::Kind::StepBudget,
                             "the script ran too long (step budget used up)");
}

void Interpreter::Tick() {
  ++steps_;
  CheckBudget();
}

// A run never yields, so its budget must bound its time: reading and writing bytes costs as
// statements do.
void Interpreter::Work(size_t bytes) {
  workBytes_ += bytes;
  if (workBytes_ < kBytesPerStep) return;
  // Whole multiples of kBytesPerStep become steps and the rest is carried over, so many small
  // pieces cost as much as one large one. Two and a half times kBytesPerStep adds 2 steps and
  // keeps the half.
  steps_ += static_cast<int64_t>(workBytes_ / kBytesPerStep);
  workBytes_ %= kBytesPerStep;
  CheckBudget();
}

// For an array this charges the array itself but does not go through its items; HoldAll does both.
void Interpreter::Hold(const ScriptValue& value) {
  if (value.IsString()) {
    value.ChargeTo(memory_);
  } else if (value.IsArray()) {
    value.Array()->ChargeTo(memory_);
  }
}

void Interpreter::HoldAll(const ScriptArrayRef& array) {
  array->ChargeTo(memory_);
  for (const ScriptValue& item : array->items) item.ChargeTo(memory_);
}

// Books what a built-in or method returned. A result that is the very text or array passed in as
// an argument costs nothing, since the call made no new data.
void Interpreter::Account(const ScriptValue& result, const std::vector<ScriptValue>& args) {
  if (result.IsString()) {
    for (const ScriptValue& a : args)
      if (a.TextIdentity() == result.TextIdentity()) return;
    Work(result.Text().size());
    result.ChargeTo(memory_);
  } else if (result.IsArray()) {
    for (const ScriptValue& a : args)
      if (a.IsArray() && a.Array() == result.Array()) return;
    size_t bytes = 0;
    for (const ScriptValue& item : result.Array()->items) bytes += item.Text().size();
    Work(bytes);
    HoldAll(result.Array());
  }
}

Interpreter::Flow Interpreter::ExecBlock(const Block& block) {
  for (const StmtPtr& s : block) {
    Flow f = Exec(*s);
    // Anything but Normal skips the rest of the block and goes to the enclosing statement.
    if (f != Flow::Normal) return f;
  }
  return Flow::Normal;
}

// Conditions must be real Booleans; a number is an error, not a test against zero.
bool Interpreter::Truth(const Expr& e) {
  ScriptValue v = Eval(e);
  if (v.kind() != Kind::Boolean) ThrowTypeMismatch("Boolean", v);
  return v.AsBoolean();
}

Interpreter::Flow Interpreter::Exec(const Stmt& s) {
  // Set before Tick, so that if the budget runs out the line is already this statement's.
  line_ = s.line;
  Tick();
  if (limits_.trace) host_.HostTrace(s.line);
  switch (s.kind) {
    case StmtKind::Dim:
      ExecDim(s);
      return Flow::Normal;
    case StmtKind::Assign:
      // AppendInPlace returns false before it evaluates anything, so falling through to the normal
      // path runs no expression twice.
      if (s.appendInPlace && AppendInPlace(s)) return Flow::Normal;
      Assign(*s.target, Eval(*s.value));
      return Flow::Normal;
    case StmtKind::Call:
      EvalCall(*s.value);
      return Flow::Normal;
    case StmtKind::If:
      for (size_t i = 0; i < s.conds.size(); ++i) {
        // Each ElseIf has its own line, so an error in its condition is placed there and not at
        // the If.
        line_ = s.conds[i]->line;
        if (Truth(*s.conds[i])) return ExecBlock(s.blocks[i]);
      }
      return ExecBlock(s.elseBlock);
    case StmtKind::For:
      return ExecFor(s);
    case StmtKind::ForEach:
      return ExecForEach(s);
    case StmtKind::While:
      while (true) {
        // The body has moved line_, so it is set back before the condition is tested again.
        line_ = s.line;
        if (!Truth(*s.value)) break;
        Flow f = ExecBlock(s.blocks[0]);
        if (f == Flow::ExitWhile) break;
        if (f != Flow::Normal) return f;
        // Each pass costs a step of its own; without it a loop with an empty body would never
        // reach the budget check.
        Tick();
      }
      return Flow::Normal;
    case StmtKind::Do:
      return ExecDo(s);
    case StmtKind::Exit:
      switch (s.exit) {
        case ExitKind::For:
          return Flow::ExitFor;
        case ExitKind::Do:
          return Flow::ExitDo;
        case ExitKind::While:
          return Flow::ExitWhile;
        default:
          // Leaving a procedure early keeps whatever slot 0 holds as the function's result.
          return Flow::ExitProc;
      }
    case StmtKind::Return:
      if (s.value) {
        // The result goes to slot 0 of the frame, converted to the declared type; CallProc picks
        // it up there once ExitProc has ended the body.
        ScriptValue v = Eval(*s.value);
        (*locals_)[0] = Coerce(v, proc_->result);
      }
      return Flow::ExitProc;
    case StmtKind::Select:
      return ExecSelect(s);
    case StmtKind::Redim: {
      // The array object itself is resized and not assigned back to the target, so every variable
      // that refers to it sees the new size.
      ScriptArrayRef arr = AsArray(Eval(*s.target));
      int64_t ubound = AsIndex(Eval(*s.value));
      CheckUpperBound(ubound, *arr);
      arr->items.reserve(static_cast<size_t>(ubound + 1));
      arr->ChargeTo(memory_);  // before the slots are written
      Work(static_cast<size_t>(ubound + 1) * sizeof(ScriptValue));
      // Elements that still fit are kept. From 3 elements, an upper bound of 4 adds two defaults
      // and one of 1 drops the last.
      arr->items.resize(static_cast<size_t>(ubound + 1),
                        ScriptValue::DefaultOf(ScriptType::Of(arr->elementType)));
      return Flow::Normal;
    }
  }
  return Flow::Normal;
}

void Interpreter::ExecDim(const Stmt& s) {
  for (const DimItem& d : s.dims) {
    ScriptValue& slot = (*locals_)[static_cast<size_t>(d.slot)];
    if (d.init) {
      slot = Coerce(Eval(*d.init), d.type);
    } else if (d.size) {
      // The size is an upper bound: Dim a(4) makes five elements, 0 to 4.
      int64_t ubound = AsIndex(Eval(*d.size));
      auto arr = ScriptArray::Make(d.type.base);
      CheckUpperBound(ubound, *arr);
      arr->items.reserve(static_cast<size_t>(ubound + 1));
      arr->ChargeTo(memory_);  // before the slots are written
      Work(static_cast<size_t>(ubound + 1) * sizeof(ScriptValue));
      arr->items.assign(static_cast<size_t>(ubound + 1),
                        ScriptValue::DefaultOf(ScriptType::Of(d.type.base)));
      // Stored only once filled, so a size that is refused leaves the variable as it was.
      slot = ScriptValue(arr);
    } else {
      // A Dim that runs again, as in a loop body, sets its variable back to the default.
      slot = ScriptValue::DefaultOf(d.type);
    }
  }
}

Interpreter::Flow Interpreter::ExecFor(const Stmt& s) {
  // Start, limit and step are evaluated once, before the loop variable is set, so later changes to
  // what they were read from do not affect the loop.
  ScriptValue start = Eval(*s.value);
  ScriptValue limit = Eval(*s.limit);
  ScriptValue step = s.step ? Eval(*s.step) : ScriptValue(int32_t{1});
  for (const ScriptValue* v : {&start, &limit, &step})
    if (!v->IsNumber()) ThrowTypeMismatch("a number", *v);
  if (step.AsDouble() == 0)
    throw ScriptRuntimeError(ScriptRuntimeError::Kind::OutOfRange, "For Step is 0");
  bool up = step.AsDouble() > 0;
  Assign(*s.target, start);
  while (true) {
    line_ = s.line;
    // The variable is read back on each pass, so an assignment to it in the body counts. After For
    // i = 1 To 3 has run through, i is 4.
    ScriptValue current = Eval(*s.target);
    if (!current.IsNumber()) ThrowTypeMismatch("a number", current);
    if (Binary(up ? Op::Gt : Op::Lt, current, limit).AsBoolean()) break;
    Flow f = ExecBlock(s.blocks[0]);
    if (f == Flow::ExitFor) break;
    if (f != Flow::Normal) return f;
    line_ = s.line;
    Tick();
    if (!StepOn(*s.target, step, limit, up)) break;
  }
  return Flow::Normal;
}

// Adds the step to the loop variable and returns false if the loop is over because the next value
// cannot be stored. With an Integer at 2147483647 and that same limit, adding 1 overflows; the
// next value is past the limit, so the loop ends normally and the variable keeps 2147483647. With
// a limit of 3000000000 the next value would still be due, so the overflow is thrown on.
bool Interpreter::StepOn(const Expr& target, const ScriptValue& step, const ScriptValue& limit,
                         bool up) {
  const ScriptValue current = Eval(target);
  try {
    Assign(target, Binary(Op::Add, current, step));
    return true;
  } catch (const ScriptRuntimeError& e) {
    if (e.kind() != ScriptRuntimeError::Kind::Overflow) throw;
    bool passed = false;
    if (current.IsInteger() && step.IsInteger() && limit.IsInteger()) {
      // Wider than Int64, so the sum that just overflowed can be formed and compared exactly.
      const __int128 next = static_cast<__int128>(current.AsInt64()) + step.AsInt64();
      passed = up ? next > limit.AsInt64() : next < limit.AsInt64();
    } else {
      const long double next = static_cast<long double>(current.AsDouble()) + step.AsDouble();
      passed = up ? next > limit.AsDouble() : next < limit.AsDouble();
    }
    if (passed) return false;
    throw;
  }
}

Interpreter::Flow Interpreter::ExecForEach(const Stmt& s) {
  // arr keeps its own reference, so the loop goes on over this array even if the body assigns
  // another one to the variable.
  ScriptArrayRef arr = AsArray(Eval(*s.value));
  // The size is read anew on each pass: elements added by the body are visited, and after a Redim
  // to fewer no index runs past the end.
  for (size_t i = 0; i < arr->items.size(); ++i) {
    line_ = s.line;
    Assign(*s.target, arr->items[i]);
    Flow f = ExecBlock(s.blocks[0]);
    if (f == Flow::ExitFor) break;
    if (f != Flow::Normal) return f;
    Tick();
  }
  return Flow::Normal;
}

Interpreter::Flow Interpreter::ExecDo(const Stmt& s) {
  while (true) {
    line_ = s.line;
    // While leaves the loop on False and Until on True. For Until the right side is false, so a
    // True condition differs from it and breaks.
    if (s.pre != LoopTest::None && Truth(*s.value) != (s.pre == LoopTest::While)) break;
    Flow f = ExecBlock(s.blocks[0]);
    if (f == Flow::ExitDo) break;
    if (f != Flow::Normal) return f;
    if (s.post != LoopTest::None) {
      line_ = s.postCond->line;
      if (Truth(*s.postCond) != (s.post == LoopTest::While)) break;
    }
    // Reached only when another pass follows the test at the end.
    Tick();
  }
  return Flow::Normal;
}

// A Case of another kind (a text against a number) is no match rather than an error, so one
// Select can sort values of several kinds.
bool Interpreter::CaseTest(Op op, const ScriptValue& subject, const ScriptValue& test) {
  bool comparable = (subject.IsNumber() && test.IsNumber()) ||
                    (subject.IsString() && test.IsString()) ||
                    (subject.kind() == Kind::Boolean && test.kind() == Kind::Boolean);
  // Binary runs only for comparable kinds, so it cannot raise a type mismatch here. Nil and arrays
  // belong to none of the pairs and match no Case.
  return comparable && Binary(op, subject, test).AsBoolean();
}

Interpreter::Flow Interpreter::ExecSelect(const Stmt& s) {
  // Evaluated once, however many Cases are tested against it.
  ScriptValue subject = Eval(*s.value);
  for (const CaseClause& c : s.cases) {
    line_ = c.line;
    for (const CaseItem& item : c.items) {
      bool match = false;
      switch (item.kind) {
        case CaseItem::Kind::Equal:
          match = CaseTest(Op::Eq, subject, Eval(*item.a));
          break;
        case CaseItem::Kind::Range:
          // Both ends belong to the range, so Case 5 To 10 matches 5 and 10. The upper end is not
          // evaluated if the lower one already fails.
          match =
              CaseTest(Op::Ge, subject, Eval(*item.a)) && CaseTest(Op::Le, subject, Eval(*item.b));
          break;
        case CaseItem::Kind::Is:
          match = CaseTest(item.op, subject, Eval(*item.a));
          break;
      }
      // The first match wins, and the items and Cases after it are not even evaluated.
      if (match) return ExecBlock(c.body);
    }
  }
  return ExecBlock(s.elseBlock);
}

// The value has been computed by the time this is called, so in a(i) = f(x) the call to f runs
// before a and i are read. Each store converts to the type of its destination.
void Interpreter::Assign(const Expr& target, ScriptValue value) {
  switch (target.ref) {
    case Ref::Local:
    case Ref::Global:
      Slot(target) = Coerce(value, target.type);
      return;
    case Ref::Result:
      (*locals_)[0] = Coerce(value, target.type);
      return;
    case Ref::Property:
      target.property->set(Coerce(value, target.property->type));
      return;
    case Ref::Index: {
      // Kept in a variable because arr refers into it; a temporary would be gone before the
      // element is written.
      ScriptValue container = Eval(*target.left);
      const ScriptArrayRef& arr = AsArray(container);
      int64_t i = AsIndex(Eval(*target.args[0]));
      if (i < 0 || i > arr->Ubound()) OutOfRange(i, *arr);
      arr->items[static_cast<size_t>(i)] = CoerceElement(value, arr->elementType);
      return;
    }
    case Ref::MethodStore: {
      std::vector<ScriptValue> args;
      args.reserve(target.args.size() + 1);
      for (const ExprPtr& a : target.args) args.push_back(Eval(*a));
      // The stored value becomes the last argument, after those in the parentheses.
      args.push_back(std::move(value));
      CallMethod(*target.method, std::move(args));
      return;
    }
    default:
      break;
  }
}

ScriptValue Interpreter::Eval(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Literal:
      return e.value;
    case ExprKind::Name:
      if (e.ref == Ref::Property) {
        ScriptValue v = e.property->get();
        // A text or array from a property getter may not be charged to this run yet.
        Hold(v);
        return v;
      }
      return Slot(e);
    case ExprKind::Call:
      return EvalCall(e);
    case ExprKind::Unary:
      return Unary(e.op, Eval(*e.left));
    case ExprKind::Binary:
      return EvalBinary(e);
  }
  return ScriptValue();
}

// Left to right, each operand after the value so far (both may call Input). And and Or on
// Booleans skip their right operand once the value so far decides. Texts joined in a row are
// appended to one growing text.
ScriptValue Interpreter::EvalBinary(const Expr& e) {
  ScriptValue value = Eval(*e.args[0]);
  for (size_t i = 1; i < e.args.size(); ++i) {
    Op op = e.ops[i - 1];
    if (op == Op::And || op == Op::Or) {
      // And is settled by False, Or by True. It goes on with continue and not break, as the next
      // operator in the chain still has to be applied: False And x Or y skips x but evaluates y.
      if (value.kind() == Kind::Boolean && value.AsBoolean() == (op == Op::Or)) continue;
      ScriptValue right = Eval(*e.args[i]);
      if (value.kind() == Kind::Boolean && right.kind() != Kind::Boolean)
        ThrowTypeMismatch("Boolean", right);
      value = Binary(op, value, right);
      continue;
    }
    ScriptValue right = Eval(*e.args[i]);
    bool join = value.IsString() && (op == Op::Concat || (op == Op::Add && right.IsString()));
    if (!join) {
      if (value.IsString() && right.IsString())  // a comparison reads both texts
        Work(std::min(value.Text().size(), right.Text().size()));
      value = Binary(op, value, right);
      if (value.IsString()) Work(value.Text().size());
      continue;
    }
    // Nothing to append to: the right text is taken over whole, but keeps the left one's encoding
    // tag.
    if (op == Op::Add && value.Text().empty()) {
      value = right.WithEncoding(value.Encoding());
      continue;
    }
    // Declared outside the next expression because more may be a view of it and is used until the
    // append is done.
    std::string number;
    std::string_view more = right.IsString() ? right.Text() : (number = ToText(right));
    // Checked before the append, so a text over the limit is refused without being built.
    CheckTextSize(value.Text().size() + more.size());
    Work(value.AppendText(more));
  }
  Hold(value);
  return value;
}

// "s = s & a & b": a and b are appended to s where it lies, so a loop that builds a text
// this way takes time in proportion to the text, not to its square. The operands are all
// evaluated first (one of them may read s); the resolver allows this only where they cannot
// assign s (they call none of the script's procedures).
bool Interpreter::AppendInPlace(const Stmt& s) {
  ScriptValue& text = Slot(*s.target);
  if (!text.IsString()) return false;
  const Expr& joined = *s.value;
  std::vector<ScriptValue> pieces;
  pieces.reserve(joined.args.size() - 1);
  // Starts at 1, as operand 0 is s itself. In s = s & "x" & s with s = "ab", appending while
  // evaluating would make the last operand read "abx" instead of "ab".
  for (size_t i = 1; i < joined.args.size(); ++i) pieces.push_back(Eval(*joined.args[i]));
  for (ScriptValue& piece : pieces) {
    if (!piece.IsString()) piece = ScriptValue(ToText(piece));
    CheckTextSize(text.Text().size() + piece.Text().size());
    Work(text.AppendText(piece.Text()));
  }
  Hold(text);
  return true;
}

ScriptValue Interpreter::EvalIndex(const Expr& e) {
  ScriptValue container = Eval(*e.left);
  const ScriptArrayRef& arr = AsArray(container);
  int64_t i = AsIndex(Eval(*e.args[0]));
  if (i < 0 || i > arr->Ubound()) OutOfRange(i, *arr);
  return arr->items[static_cast<size_t>(i)];
}

ScriptValue Interpreter::EvalCall(const Expr& e) {
  switch (e.ref) {
    case Ref::Index:
      return EvalIndex(e);
    case Ref::Proc:
      return CallProc(*e.proc, e.args);
    case Ref::Builtin: {
      std::vector<ScriptValue> args;
      args.reserve(e.args.size());
      for (const ExprPtr& a : e.args) args.push_back(Eval(*a));
      // The built-in gets the interpreter itself and may move line_, so the caller's line is put
      // back before Work or Account can throw.
      int line = line_;
      uint64_t walked = cursors_.BytesWalked();
      ScriptValue result = e.builtin->fn(*this, args);
      line_ = line;
      // Only the bytes walked during this call are charged: a counter going from 1000 to 1600
      // costs 600.
      Work(static_cast<size_t>(cursors_.BytesWalked() - walked));
      Account(result, args);
      return result;
    }
    case Ref::Method: {
      std::vector<ScriptValue> args;
      args.reserve(e.args.size());
      for (const ExprPtr& a : e.args) args.push_back(Eval(*a));
      return CallMethod(*e.method, std::move(args));
    }
    case Ref::Property: {
      ScriptValue v = e.property->get();
      Hold(v);
      return v;
    }
    default:
      return Slot(e);
  }
}

ScriptValue Interpreter::CallMethod(const ScriptContext::Method& m, std::vector<ScriptValue> args) {
  // Needs at least as many declared parameters as arguments, since params is indexed without a
  // check.
  for (size_t i = 0; i < args.size(); ++i) args[i] = Coerce(args[i], m.params[i]);
  int line = line_;
  ScriptValue result = m.call(args);
  line_ = line;
  if (!m.result) return ScriptValue();
  // Converted before Account, so what is charged is the value the script really receives.
  result = Coerce(result, *m.result);
  Account(result, args);
  return result;
}

ScriptValue Interpreter::CallProc(const Proc& proc, const std::vector<ExprPtr>& args) {
  // Two limits: the number of nested calls, and the stack really used, since deep expressions and
  // blocks take more of it per call. With a depth limit of 2, main may call a procedure that calls
  // another, and a third level is refused.
  if (depth_ >= limits_.depth || stackStart_ - StackPosition() > kMaxStackBytes)
    throw ScriptRuntimeError(
        ScriptRuntimeError::Kind::Recursion,
        "calls nested too deeply (recursion limit " + std::to_string(limits_.depth) + ")");
  std::vector<ScriptValue> frame = NewFrame(proc);
  // A function keeps slot 0 for its result, so f(a, b) has its parameters in slots 1 and 2;
  // otherwise they start at slot 0.
  size_t first = proc.isFunction ? 1 : 0;
  for (size_t i = 0; i < args.size(); ++i)
    frame[first + i] = Coerce(Eval(*args[i]), proc.params[i].type);
  int line = line_;
  // Puts the caller's state back when an error passes through as well. It is declared after frame
  // and so destroyed first, which means locals_ never points to a dead frame.
  struct Restore {
    Interpreter& in;
    std::vector<ScriptValue>* locals;
    const Proc* proc;
    ~Restore() {
      in.locals_ = locals;
      in.proc_ = proc;
      --in.depth_;
    }
  } restore{*this, locals_, proc_};
  // Switched only after the arguments are evaluated, because their names refer to the caller's
  // slots.
  locals_ = &frame;
  proc_ = &proc;
  ++depth_;
  ExecBlock(proc.body);
  // Reached only on a normal return; an error thrown in the body leaves line_ at the statement
  // that failed.
  line_ = line;
  return proc.isFunction ? frame[0] : ScriptValue();
}

}  // namespace pf::script
