/*
 * Ties the names in a parsed Program to what they stand for and writes the result into the tree: a
 * slot for a variable, or a pointer to a procedure, context member or builtin. The main body is
 * resolved first, because the variables of its outermost level become the globals the procedures
 * see. ResolveStmt walks the statements, opens and closes scopes along the way, and sends
 * expressions to ResolveValue or ResolveTarget, depending on whether they are read or assigned.
 * Errors go into the shared list without stopping the walk.
 */
#include "platform/script/Resolver.h"

#include <string>
#include <unordered_map>

#include "platform/script/Builtins.h"
#include "platform/script/ByteText.h"

namespace pf::script {

namespace {

// One declared variable. slot is its index in the slots of the procedure that declared it, main
// included.
struct Var {
  int slot;
  ScriptType type;
  bool isConst;
};

using Scope = std::unordered_map<std::string, Var>;

// Works on one procedure at a time: proc_, scopes_ and loops_ describe the current one, while
// procs_ and globals_ carry over to the others.
class Resolver {
 public:
  Resolver(Program& program, const ScriptContext* context, std::vector<CompileError>& errors)
      : program_(program), context_(context), errors_(errors) {}

  void Run() {
    for (auto& p : program_.procs) {
      // Collects all procedures before any body is resolved, so a call may stand above the
      // procedure it names. A name that is already taken is reported and not registered, yet its
      // body is still resolved below.
      if (procs_.count(p->lower) ||
          (context_ && (context_->FindProperty(p->lower) || context_->HasMethod(p->lower)))) {
        Error(p->line, CompileErrorNumber::AlreadyDeclared,
              "\"" + p->name + "\" is already declared");
        continue;
      }
      procs_[p->lower] = p.get();
    }
    Enter(program_.main);
    ResolveBlock(program_.main.body);
    // Only the scope made by Enter is left at this point, and ResolveBlock has copied the
    // outermost variables into it. This must come before the procedures, whose Enter clears
    // scopes_.
    globals_ = std::move(scopes_.front());
    scopes_.clear();
    inMain_ = false;
    for (auto& p : program_.procs) {
      Enter(*p);
      // The result is pushed before the parameters are declared, so they start at slot 1 in a
      // Function and at slot 0 in a Sub. ResolveTarget relies on slot 0 for the result.
      if (p->isFunction) p->slots.push_back(p->result);  // slot 0: the result
      for (const Param& param : p->params) Declare(param.name, param.line, param.type, false);
      ResolveBlock(p->body);
      scopes_.clear();
    }
  }

 private:
  void Error(int line, CompileErrorNumber number, std::string message) {
    // Lines the parser has already complained about stay silent too, because both share this list.
    for (const CompileError& e : errors_)
      if (e.line == line) return;
    errors_.push_back(CompileError{line, number, std::move(message)});
  }

  void Enter(Proc& proc) {
    proc_ = &proc;
    scopes_.clear();
    scopes_.emplace_back();
    loops_.clear();
  }

  // Searches from the innermost scope outwards and then, inside a procedure, the globals. In main
  // every variable counts as global, those of nested blocks included. global is set only when
  // something is found.
  const Var* FindVar(const std::string& lower, bool& global) const {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto found = it->find(lower);
      if (found != it->end()) {
        global = inMain_;
        return &found->second;
      }
    }
    if (!inMain_) {
      auto found = globals_.find(lower);
      if (found != globals_.end()) {
        global = true;
        return &found->second;
      }
    }
    return nullptr;
  }

  int Declare(const std::string& name, int line, ScriptType type, bool isConst) {
    std::string lower = Lowercase(name);
    // All open scopes are searched, so an inner block cannot reuse a name from around it, while
    // two blocks side by side can. globals_ is not searched, so a procedure may declare a local
    // with the name of a global.
    for (const Scope& s : scopes_) {
      if (s.count(lower)) {
        Error(line, CompileErrorNumber::AlreadyDeclared, "\"" + name + "\" is already declared");
        // The slot means nothing here; by now the list holds an error for this line.
        return 0;
      }
    }
    int slot = static_cast<int>(proc_->slots.size());
    proc_->slots.push_back(type);
    scopes_.back()[lower] = Var{slot, type, isConst};
    return slot;
  }

  void BindVar(Expr& e, const Var& v, bool global) {
    e.ref = global ? Ref::Global : Ref::Local;
    e.slot = v.slot;
    e.type = v.type;
  }

  void ResolveBlock(Block& block) {
    scopes_.emplace_back();
    for (auto& s : block) ResolveStmt(*s);
    // The main program's outermost block is what the procedures see as globals.
    if (scopes_.size() == 2 && proc_ == &program_.main) {
      for (auto& [name, var] : scopes_.back()) scopes_.front()[name] = var;
    }
    scopes_.pop_back();
  }

  // ---- statements ---------------------------------------------------------------------------

  void ResolveStmt(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Dim:
        for (DimItem& d : s.dims) {
          if (d.size) ResolveValue(*d.size);
          if (d.init) ResolveValue(*d.init);
          // Declared after its size and value are resolved, so in "Dim x = x" the right side
          // cannot mean the new variable. Inside a procedure it finds a global x, if there is one.
          d.slot = Declare(d.name, d.line, d.type, d.isConst);
        }
        break;
      case StmtKind::Assign:
        ResolveValue(*s.value);
        ResolveTarget(*s.target);
        // Needs the references both calls above have filled in, so it has to come last.
        s.appendInPlace = AppendsToItself(*s.target, *s.value);
        break;
      case StmtKind::Call:
        ResolveCallStatement(*s.value);
        break;
      case StmtKind::If:
        for (auto& c : s.conds) ResolveValue(*c);
        for (auto& b : s.blocks) ResolveBlock(b);
        ResolveBlock(s.elseBlock);
        break;
      case StmtKind::For:
      case StmtKind::ForEach:
        ResolveValue(*s.value);
        if (s.limit) ResolveValue(*s.limit);
        if (s.step) ResolveValue(*s.step);
        // The loop variable gets a scope of its own around the body. The bounds are resolved
        // before that and cannot see it, and it is gone after the loop.
        scopes_.emplace_back();
        if (!s.dims.empty())
          s.dims[0].slot = Declare(s.dims[0].name, s.line, s.dims[0].type, false);
        ResolveLoopVariable(*s.target);
        loops_.push_back(ExitKind::For);
        ResolveBlock(s.blocks[0]);
        loops_.pop_back();
        scopes_.pop_back();
        break;
      case StmtKind::While:
        ResolveValue(*s.value);
        loops_.push_back(ExitKind::While);
        ResolveBlock(s.blocks[0]);
        loops_.pop_back();
        break;
      case StmtKind::Do:
        if (s.value) ResolveValue(*s.value);
        loops_.push_back(ExitKind::Do);
        ResolveBlock(s.blocks[0]);
        loops_.pop_back();
        // The body's scope is closed by now, so the test after Loop cannot use variables declared
        // inside the loop.
        if (s.postCond) ResolveValue(*s.postCond);
        break;
      case StmtKind::Exit:
        ResolveExit(s);
        break;
      case StmtKind::Return:
        if (s.value) {
          if (!proc_->isFunction)
            Error(s.line, CompileErrorNumber::ReturnMisplaced, "only a Function returns a value");
          ResolveValue(*s.value);
        }
        break;
      case StmtKind::Select:
        ResolveValue(*s.value);
        for (CaseClause& c : s.cases) {
          for (CaseItem& item : c.items) {
            ResolveValue(*item.a);
            if (item.b) ResolveValue(*item.b);
          }
          ResolveBlock(c.body);
        }
        ResolveBlock(s.elseBlock);
        break;
      case StmtKind::Redim:
        ResolveValue(*s.target);
        ResolveValue(*s.value);
        break;
    }
  }

  // "s = s & a & ...", where nothing on the right can assign s: only the script's own
  // procedures can change a variable while an expression is evaluated.
  static bool AppendsToItself(const Expr& target, const Expr& value) {
    // For "s = s & a & b" the parser gives one node with args s, a and b, so it is enough to
    // compare the first with the target and search the rest. In "s = s & F()" with F a script
    // procedure the answer is false, because F could assign s before the append.
    if ((target.ref != Ref::Local && target.ref != Ref::Global) || target.type.array) return false;
    if (value.kind != ExprKind::Binary || value.ops[0] != Op::Concat) return false;
    const Expr& first = *value.args[0];
    if (first.kind != ExprKind::Name || first.ref != target.ref || first.slot != target.slot)
      return false;
    for (size_t i = 1; i < value.args.size(); ++i)
      if (CallsProcedure(*value.args[i])) return false;
    return true;
  }

  // Looks through the whole tree below e, arguments and indexed values included, and relies on ref
  // having been filled in.
  static bool CallsProcedure(const Expr& e) {
    if (e.ref == Ref::Proc) return true;
    if (e.left && CallsProcedure(*e.left)) return true;
    for (const ExprPtr& a : e.args)
      if (CallsProcedure(*a)) return true;
    return false;
  }

  void ResolveExit(const Stmt& s) {
    bool ok = false;
    if (s.exit == ExitKind::Sub || s.exit == ExitKind::Function) {
      ok = proc_ != &program_.main && proc_->isFunction == (s.exit == ExitKind::Function);
    } else {
      // Any enclosing loop of the right kind will do, not just the innermost: Exit For is accepted
      // in a While that stands inside a For. Both For forms are recorded as For.
      for (ExitKind k : loops_) ok = ok || k == s.exit;
    }
    if (!ok) Error(s.line, CompileErrorNumber::ExitOutsideBlock, "Exit outside its block");
  }

  void ResolveLoopVariable(Expr& e) {
    bool global = false;
    const Var* v = FindVar(e.lower, global);
    if (!v) {
      // An undeclared loop variable is declared here, holding whatever the loop gives it.
      int slot = Declare(e.name, e.line, ScriptType{}, false);
      e.ref = inMain_ ? Ref::Global : Ref::Local;
      e.slot = slot;
      return;
    }
    if (v->isConst) Error(e.line, CompileErrorNumber::NotAssignable, "a constant cannot change");
    BindVar(e, *v, global);
  }

  // ---- names --------------------------------------------------------------------------------

  void CheckArgCount(const Expr& e, size_t count, int min, int max, const std::string& name) {
    // A negative max means there is no upper limit.
    if (static_cast<int>(count) < min || (max >= 0 && static_cast<int>(count) > max))
      Error(e.line, CompileErrorNumber::ArgumentCount,
            "wrong number of arguments for \"" + name + "\"");
  }

  void ResolveArgs(Expr& e) {
    for (auto& a : e.args) ResolveValue(*a);
  }

  // A name or call whose value is used.
  void ResolveValue(Expr& e) {
    switch (e.kind) {
      case ExprKind::Literal:
        return;
      case ExprKind::Unary:
        ResolveValue(*e.left);
        return;
      case ExprKind::Binary:
        for (auto& a : e.args) ResolveValue(*a);
        return;
      case ExprKind::Name:
        ResolveName(e);
        return;
      case ExprKind::Call:
        ResolveCall(e, true);
        return;
    }
  }

  void NeedValue(const Expr& e, bool gives) {
    if (!gives) Error(e.line, CompileErrorNumber::NotAValue, "\"" + e.name + "\" gives no value");
  }

  void ResolveName(Expr& e) {
    bool global = false;
    if (const Var* v = FindVar(e.lower, global)) {
      BindVar(e, *v, global);
      return;
    }
    // Anything else named alone is a call without arguments.
    e.kind = ExprKind::Call;
    ResolveCall(e, true);
  }

  // Decides what a call node means, in a fixed order: a variable comes first, then a script
  // procedure, a context property, a context method and last a builtin. An earlier match hides the
  // later ones. needValue is false only for a call that stands as a statement, where a Sub is
  // allowed.
  void ResolveCall(Expr& e, bool needValue) {
    size_t argc = e.args.size();
    if (e.receiver) {
      ResolveArgs(e);
      const Builtin* b = FindBuiltin(e.lower);
      if (!b) {
        Error(e.line, CompileErrorNumber::UnknownName, "unknown method \"" + e.name + "\"");
        return;
      }
      // argc includes the receiver, so for "x.f(1)" the builtin's limits are compared with 2.
      CheckArgCount(e, argc, b->minArgs, b->maxArgs, e.name);
      e.ref = Ref::Builtin;
      e.builtin = b;
      if (needValue) NeedValue(e, b->returnsValue);
      return;
    }
    if (e.left) {  // value(index)
      ResolveValue(*e.left);
      ResolveArgs(e);
      MakeIndex(e);
      return;
    }
    bool global = false;
    if (const Var* v = FindVar(e.lower, global)) {
      // The parser cannot tell "a(1)" from a call. Once a turns out to be a variable, the name
      // moves into a node of its own under left, and e becomes the index of it.
      auto name = std::make_unique<Expr>();
      name->kind = ExprKind::Name;
      name->line = e.line;
      name->name = e.name;
      name->lower = e.lower;
      BindVar(*name, *v, global);
      e.left = std::move(name);
      ResolveArgs(e);
      MakeIndex(e);
      return;
    }
    ResolveArgs(e);
    auto p = procs_.find(e.lower);
    if (p != procs_.end()) {
      const Proc* proc = p->second;
      CheckArgCount(e, argc, int(proc->params.size()), int(proc->params.size()), e.name);
      e.ref = Ref::Proc;
      e.proc = proc;
      if (needValue) NeedValue(e, proc->isFunction);
      return;
    }
    if (context_) {
      if (const ScriptContext::Property* prop = context_->FindProperty(e.lower)) {
        // A bare property is read as a value; with parentheses or arguments its value is indexed
        // instead, through a new Name node.
        if (argc == 0 && !e.parens) {
          e.kind = ExprKind::Name;
          e.ref = Ref::Property;
          e.property = prop;
          e.type = prop->type;
          return;
        }
        auto name = std::make_unique<Expr>();
        name->kind = ExprKind::Name;
        name->line = e.line;
        name->name = e.name;
        name->ref = Ref::Property;
        name->property = prop;
        name->type = prop->type;
        e.left = std::move(name);
        MakeIndex(e);
        return;
      }
      if (context_->HasMethod(e.lower)) {
        // The method is picked by name and number of arguments together, so one name can stand for
        // several methods.
        const ScriptContext::Method* m = context_->FindMethod(e.lower, argc);
        if (!m) {
          Error(e.line, CompileErrorNumber::ArgumentCount,
                "wrong number of arguments for \"" + e.name + "\"");
          return;
        }
        e.ref = Ref::Method;
        e.method = m;
        if (needValue) NeedValue(e, m->result.has_value());
        return;
      }
    }
    if (const Builtin* b = FindBuiltin(e.lower)) {
      CheckArgCount(e, argc, b->minArgs, b->maxArgs, e.name);
      e.ref = Ref::Builtin;
      e.builtin = b;
      if (needValue) NeedValue(e, b->returnsValue);
      return;
    }
    Error(e.line, CompileErrorNumber::UnknownName, "unknown name \"" + e.name + "\"");
  }

  void MakeIndex(Expr& e) {
    // Set even when the count is wrong, so callers still see an index and take the matching path.
    e.ref = Ref::Index;
    if (e.args.size() != 1)
      Error(e.line, CompileErrorNumber::ArgumentCount, "an array takes one index");
  }

  void ResolveCallStatement(Expr& e) {
    ResolveCall(e, false);
    // A bare context property comes back as a Name and an array element as an Index; both are
    // values and do nothing as a statement.
    if (e.ref == Ref::Index || e.kind == ExprKind::Name)
      Error(e.line, CompileErrorNumber::NotAValue, "expected an assignment or a call");
  }

  void ResolveTarget(Expr& e) {
    if (e.kind == ExprKind::Name) {
      bool global = false;
      if (const Var* v = FindVar(e.lower, global)) {
        if (v->isConst)
          Error(e.line, CompileErrorNumber::NotAssignable, "a constant cannot change");
        BindVar(e, *v, global);
        return;
      }
      // Assigning to a Function's own name sets its result. Reading that name is a call instead,
      // because the result slot is in no scope and FindVar does not find it.
      if (proc_->isFunction && e.lower == proc_->lower) {
        e.ref = Ref::Result;
        e.slot = 0;
        e.type = proc_->result;
        return;
      }
      if (context_) {
        if (const ScriptContext::Property* prop = context_->FindProperty(e.lower)) {
          if (!prop->set)
            Error(e.line, CompileErrorNumber::NotAssignable, "\"" + e.name + "\" is read-only");
          e.ref = Ref::Property;
          e.property = prop;
          e.type = prop->type;
          return;
        }
      }
      if (procs_.count(e.lower) || FindBuiltin(e.lower) ||
          (context_ && context_->HasMethod(e.lower))) {
        Error(e.line, CompileErrorNumber::NotAssignable, "cannot assign to \"" + e.name + "\"");
        return;
      }
      Error(e.line, CompileErrorNumber::UnknownName, "unknown name \"" + e.name + "\"");
      return;
    }
    if (e.kind == ExprKind::Call && !e.receiver) {
      // "Name(i) = v" for a context method that takes the value as one more argument.
      bool global = false;
      if (!e.left && context_ && !FindVar(e.lower, global) && !context_->FindProperty(e.lower) &&
          context_->HasMethod(e.lower)) {
        ResolveArgs(e);
        // The assigned value counts as the last argument, so "Name(i) = v" looks for a method
        // called Name that takes two.
        const ScriptContext::Method* m = context_->FindMethod(e.lower, e.args.size() + 1);
        if (!m) {
          Error(e.line, CompileErrorNumber::NotAssignable, "cannot assign to \"" + e.name + "\"");
          return;
        }
        e.ref = Ref::MethodStore;
        e.method = m;
        return;
      }
      ResolveCall(e, true);
      // An array element is the only call form left that can be assigned. Anything else falls
      // through to the error, which adds nothing if ResolveCall has already reported this line.
      if (e.ref == Ref::Index) return;
    }
    Error(e.line, CompileErrorNumber::NotAssignable, "cannot assign to this");
  }

  Program& program_;
  const ScriptContext* context_;
  std::vector<CompileError>& errors_;
  std::unordered_map<std::string, const Proc*> procs_;
  Proc* proc_ = nullptr;
  bool inMain_ = true;
  // The open scopes of the current procedure, innermost last. Enter puts in the first one, so
  // back() is valid while a body is being resolved.
  std::vector<Scope> scopes_;
  Scope globals_;
  std::vector<ExitKind> loops_;
};

}  // namespace

// context may be null, in which case only variables, script procedures and builtins are known. The
// tree keeps the pointers obtained from context, so what they point to must outlive its use.
void Resolve(Program& program, const ScriptContext* context, std::vector<CompileError>& errors) {
  Resolver(program, context, errors).Run();
}

}  // namespace pf::script
