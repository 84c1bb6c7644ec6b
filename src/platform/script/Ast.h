#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script/ScriptContext.h"
#include "platform/script/ScriptValue.h"

// The syntax tree the parser builds and the resolver annotates in place; the interpreter walks
// it. Nodes are plain aggregates: the few kinds share fields rather than a class hierarchy.
namespace pf::script {

struct Builtin;
struct Proc;

enum class Op : uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  IntDiv,
  Mod,
  Pow,
  Concat,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  And,
  Or,
  Xor,
  Neg,
  Not,
};

enum class ExprKind : uint8_t {
  Literal,
  Name,    // a bare name
  Call,    // name(args), name args, value(index), or receiver.Name(args) with receiver in args[0]
  Unary,   // op operand(left)
  Binary,  // args[0] ops[0] args[1] ops[1] args[2] ...: one binding level, left to right
};

// What a name or call turned out to be.
enum class Ref : uint8_t {
  Unresolved,
  Local,        // slot in the running procedure's frame
  Global,       // slot in the main program's frame
  Result,       // a function's own name as an assignment target
  Property,     // context property
  Method,       // context method call
  Builtin,      // built-in function call
  Proc,         // the script's own Sub or Function
  Index,        // element of the array that left evaluates to
  MethodStore,  // context method given the assigned value as its last argument
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  ExprKind kind = ExprKind::Literal;
  int line = 0;
  Op op = Op::Add;
  ScriptValue value;  // Literal
  std::string name;   // Name, Call by name
  std::string lower;
  ExprPtr left;               // Call on a value (callee), Unary operand
  std::vector<ExprPtr> args;  // Call arguments, Binary operands
  std::vector<Op> ops;        // Binary: the operator after each operand but the last
  bool receiver = false;      // Call written receiver.Name
  bool parens = false;        // Call written with "("
  // Levels of nodes from here down, this one included. The parser bounds it, so that every
  // pass may walk the tree recursively.
  int height = 1;

  Ref ref = Ref::Unresolved;
  int slot = 0;
  ScriptType type;  // variables: declared type
  const ScriptContext::Property* property = nullptr;
  const ScriptContext::Method* method = nullptr;
  const Builtin* builtin = nullptr;
  const Proc* proc = nullptr;
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class StmtKind : uint8_t {
  Dim,
  Assign,
  Call,
  If,
  For,
  ForEach,
  While,
  Do,
  Exit,
  Return,
  Select,
  Redim,
};

enum class ExitKind : uint8_t { For, Do, While, Sub, Function };
enum class LoopTest : uint8_t { None, While, Until };

struct DimItem {
  std::string name;
  int line = 0;
  ScriptType type;
  bool typed = false;  // written with As
  bool isConst = false;
  ExprPtr size;  // Dim a(n): the upper bound
  ExprPtr init;
  int slot = 0;
};

struct CaseItem {
  enum class Kind : uint8_t { Equal, Range, Is } kind = Kind::Equal;
  Op op = Op::Eq;  // Is
  ExprPtr a, b;
};

struct CaseClause {
  int line = 0;
  std::vector<CaseItem> items;
  Block body;
};

struct Stmt {
  StmtKind kind = StmtKind::Call;
  int line = 0;
  std::vector<DimItem> dims;   // Dim; For/ForEach with As declare dims[0]
  ExprPtr target;              // Assign, For, ForEach (loop variable), Redim (the array)
  ExprPtr value;               // Assign, Call, If-less tests, For start, ForEach array, Return,
                               // Select subject, Redim upper bound, While/Do condition
  ExprPtr limit, step;         // For
  std::vector<ExprPtr> conds;  // If: one per branch
  std::vector<Block> blocks;   // If: one per branch; loops: blocks[0]
  Block elseBlock;             // If, Select
  std::vector<CaseClause> cases;
  LoopTest pre = LoopTest::None, post = LoopTest::None;
  ExprPtr postCond;
  ExitKind exit = ExitKind::For;
  bool appendInPlace = false;  // Assign "s = s & ...": the resolver found it may append to s
};

struct Param {
  std::string name;
  int line = 0;
  ScriptType type;
};

struct Proc {
  std::string name;
  std::string lower;
  int line = 0;
  bool isFunction = false;
  std::vector<Param> params;
  ScriptType result;
  Block body;
  // Filled by the resolver: one declared type per frame slot. Slot 0 of a function is its
  // result; its parameters follow.
  std::vector<ScriptType> slots;
};

struct Program {
  Proc main;
  std::vector<std::unique_ptr<Proc>> procs;
};

}  // namespace pf::script
