/*
 * Turns the tokens of a script into a Program tree, with Subs and Functions kept apart from the
 * loose statements that form the main body. Run hands each line to ParseStatement, which picks a
 * method by the first word; those methods call back into ParseBlock for nested lines and into
 * ParseExpr for values. They all share one cursor that moves only forward, a nesting counter and a
 * count of open one-line Ifs. A syntax error is recorded, then thrown as ParseFail, and the
 * nearest block loop or Run catches it and goes on with the next line. Names are not looked up
 * here, so an array index and a call with arguments give the same node.
 */
#include "platform/script/Parser.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/script/ByteText.h"

namespace pf::script {

namespace {

// Nested blocks and sub-expressions, and the height of an expression's tree; both bound the
// C++ stack of every pass. A long run of operators of one level (a sum of 60 000 terms) is one
// node with many operands, not a deep tree.
constexpr int kMaxDepth = 100;

// Words that ExpectName and ParsePrimary refuse as names. Type names are absent, so "Dim string As
// String" parses. AtKw compares plain text and never consults this table, so a new statement word
// needs an entry here as well, or it stays usable as a variable name.
constexpr std::string_view kKeywords[] = {
    "and",    "as",   "byval", "case", "const", "dim",   "do",       "each",   "else",
    "elseif", "end",  "endif", "exit", "false", "for",   "function", "if",     "in",
    "is",     "loop", "mod",   "next", "not",   "or",    "redim",    "return", "select",
    "step",   "sub",  "then",  "to",   "true",  "until", "wend",     "while",  "xor",
};

// The argument must already be in lower case, as Token::lower is used here, because the comparison
// is exact.
bool IsKeyword(std::string_view lower) {
  for (std::string_view k : kKeywords)
    if (k == lower) return true;
  return false;
}

// Carries no data because Fail has stored the error before throwing; the exception only unwinds to
// the loop that skips the line.
struct ParseFail {};

// Holds the state of a single parse. A statement under construction is owned by unique_ptr, so a
// ParseFail thrown halfway frees it and the tree receives only statements that were finished.
class Parser {
 public:
  Parser(std::vector<Token> tokens, std::vector<CompileError>& errors)
      : toks_(std::move(tokens)), errors_(errors) {}

  // Parses the top level until the End token. Procedures and main statements may be mixed in any
  // order; each goes to its own list, and each must be followed by a line end.
  Program Run() {
    Program program;
    program.main.name = "(main)";
    program.main.line = 1;
    while (true) {
      SkipNewlines();
      if (Peek().type == Tok::End) break;
      try {
        if (AtKw("sub") || AtKw("function")) {
          program.procs.push_back(ParseProc());
        } else {
          // No block is open at this level, so a closing word here is a stray one. Testing it
          // first gives a message that names the word instead of the general "unexpected" one from
          // ParseStatement.
          if (AtBlockEndKeyword()) FailUnexpectedEnd();
          program.main.body.push_back(ParseStatement());
        }
        ExpectStatementEnd();
      } catch (const ParseFail&) {
        // Stops in front of the Newline, which the next SkipNewlines takes. The cursor therefore
        // leaves the bad line, and the loop cannot meet the same error again.
        SkipLine();
      }
    }
    return program;
  }

 private:
  // ---- tokens -------------------------------------------------------------------------------

  const Token& Peek(size_t ahead = 0) const {
    // Looking past the end gives the last token again, so the two-word tests such as "End If" need
    // no bounds check. This relies on a token list that is not empty and whose last token is End.
    size_t i = pos_ + ahead;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  const Token& Advance() {
    const Token& t = Peek();
    // The cursor stays on the last token, so loops that wait for End see it however often they
    // advance. The returned reference is to the token just passed, which is why callers can write
    // Advance().line for the line of the keyword.
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  // Compares with the lower-case spelling, which makes keywords case-insensitive; kw itself has to
  // be given in lower case.
  bool AtKw(std::string_view kw, size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.type == Tok::Ident && t.lower == kw;
  }
  bool MatchKw(std::string_view kw) {
    if (!AtKw(kw)) return false;
    Advance();
    return true;
  }
  void ExpectKw(std::string_view kw, const char* shown) {
    if (!MatchKw(kw)) FailHere(CompileErrorNumber::Syntax, std::string("expected ") + shown);
  }
  void Expect(Tok type, const char* shown) {
    if (Peek().type != type) FailHere(CompileErrorNumber::Syntax, std::string("expected ") + shown);
    Advance();
  }
  void SkipNewlines() {
    while (Peek().type == Tok::Newline) Advance();
  }
  void SkipLine() {
    while (Peek().type != Tok::Newline && Peek().type != Tok::End) Advance();
  }

  bool AtStatementEnd() const {
    Tok t = Peek().type;
    // Inside a one-line If an Else ends the statement too. In "If a Then Foo Else Bar" this is
    // what lets Foo stand as a call without arguments instead of reading Else as its first one.
    return t == Tok::Newline || t == Tok::End || (inlineIf_ > 0 && AtKw("else"));
  }
  // Takes the Newline but leaves End in place, since the outer loops still have to see End to
  // stop.
  void ExpectStatementEnd() {
    if (Peek().type == Tok::Newline) {
      Advance();
      return;
    }
    if (Peek().type == Tok::End) return;
    FailHere(CompileErrorNumber::Syntax, "expected the end of the statement, found " + Shown());
  }

  std::string Shown() const {
    const Token& t = Peek();
    switch (t.type) {
      case Tok::Ident:
        return "\"" + t.text + "\"";
      case Tok::Integer:
      case Tok::Double:
        return "a number";
      case Tok::String:
        return "a string";
      case Tok::Newline:
      case Tok::End:
        return "the end of the line";
      default:
        return "an operator";
    }
  }

  // ---- errors -------------------------------------------------------------------------------

  [[noreturn]] void Fail(int line, CompileErrorNumber number, std::string message) {
    // Keeps one error per line: the first one found is the one shown, and follow-up errors on that
    // line are dropped. Entries the caller's list held beforehand count as well. The exception is
    // thrown either way, so callers can rely on not returning from here.
    bool seen = false;
    for (const CompileError& e : errors_) seen = seen || e.line == line;
    if (!seen) errors_.push_back(CompileError{line, number, std::move(message)});
    throw ParseFail{};
  }
  // A scanner error at the current token wins over the parser's complaint about it.
  [[noreturn]] void FailHere(CompileErrorNumber number, std::string message) {
    const Token& t = Peek();
    // The scanner's token carries its own error number and message text, so both are passed on in
    // place of the arguments.
    if (t.type == Tok::Error) Fail(t.line, static_cast<CompileErrorNumber>(t.errorNumber), t.text);
    Fail(t.line, number, std::move(message));
  }
  [[noreturn]] void FailUnexpectedEnd() {
    // Joins the second word for "End", so a stray "End If" is reported whole. The second word must
    // be an identifier, otherwise "End" is shown alone.
    std::string word = Peek().text;
    if (AtKw("end") && Peek(1).type == Tok::Ident) word += " " + Peek(1).text;
    FailHere(CompileErrorNumber::UnexpectedBlockEnd, "\"" + word + "\" without its block");
  }

  // Counts one level of nesting for as long as the guard lives, including when a ParseFail unwinds
  // through it. Blocks, expressions and one-line Ifs share the one counter, so 60 nested blocks
  // leave 40 levels for an expression inside them.
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth) {
        // The destructor does not run when a constructor throws, so the count has to be taken back
        // by hand. Without this each "too deep" error would leave depth_ one higher for the rest
        // of the script.
        --p.depth_;
        p.FailHere(CompileErrorNumber::TooDeep, "nested too deeply");
      }
    }
    ~DepthGuard() { --p.depth_; }
  };

  // ---- blocks -------------------------------------------------------------------------------

  bool AtBlockEndKeyword() const {
    // A lone "End" counts too, whatever follows it. ParseBlock asks its atClose test first, so
    // only closing words that do not belong to the innermost block get reported through this.
    return AtKw("end") || AtKw("endif") || AtKw("next") || AtKw("wend") || AtKw("loop") ||
           AtKw("else") || AtKw("elseif") || AtKw("case");
  }

  // Statements up to the line where atClose() holds; the closing words are left for the caller.
  Block ParseBlock(const std::function<bool()>& atClose, int openLine, const char* closing) {
    // Stands outside the try below, so a block that is too deep fails in the enclosing block's
    // loop rather than being retried here.
    DepthGuard guard(*this);
    Block block;
    while (true) {
      SkipNewlines();
      // Reported at the line that opened the block, not at the end of the script. The throw leaves
      // this loop, the enclosing block then meets End as well, and so every block still open gets
      // an error at its own opening line.
      if (Peek().type == Tok::End)
        Fail(openLine, CompileErrorNumber::BlockNotClosed, std::string("missing ") + closing);
      // Has to come before the test for block-end words, or the block's own closing word would be
      // reported as a stray one.
      if (atClose()) return block;
      try {
        if (AtKw("sub") || AtKw("function"))
          FailHere(CompileErrorNumber::ProcedureInBlock,
                   "a Sub or Function cannot stand inside a block");
        // A closing word of another kind, such as Next inside a While block, is reported and its
        // line skipped; the block itself stays open and goes on looking for its own end.
        if (AtBlockEndKeyword()) FailUnexpectedEnd();
        block.push_back(ParseStatement());
        ExpectStatementEnd();
      } catch (const ParseFail&) {
        // Recovery happens inside the block, so one bad line costs only that line and the closing
        // word is still matched with this block.
        SkipLine();
      }
    }
  }

  StmtPtr NewStmt(StmtKind kind, int line) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->line = line;
    return s;
  }

  // ---- statements ---------------------------------------------------------------------------

  StmtPtr ParseStatement() {
    const Token& t = Peek();
    if (t.type != Tok::Ident) {
      // The empty message is not shown: FailHere replaces it with the text of the scanner's error
      // token.
      if (t.type == Tok::Error) FailHere(CompileErrorNumber::Syntax, "");
      FailHere(CompileErrorNumber::Syntax, "expected a statement, found " + Shown());
    }
    const std::string& kw = t.lower;
    if (kw == "dim" || kw == "const") return ParseDim();
    if (kw == "if") return ParseIf();
    if (kw == "redim") return ParseRedim();
    if (kw == "exit") return ParseExit();
    if (kw == "return") return ParseReturn();
    // These statements run over several lines, while a one-line If ends with its line. The test
    // has to stand before the dispatch below, which would start to read the loop.
    if (inlineIf_ > 0 && (kw == "for" || kw == "while" || kw == "do" || kw == "select"))
      FailHere(CompileErrorNumber::Syntax, "a one-line If holds no loop or Select");
    if (kw == "for") return ParseFor();
    if (kw == "while") return ParseWhile();
    if (kw == "do") return ParseDo();
    if (kw == "select") return ParseSelect();
    // What is left are words that cannot begin a statement, such as Then, To or a closing word.
    // Without this test they would reach ParseAssignOrCall and be reported as a missing value.
    if (IsKeyword(kw)) FailHere(CompileErrorNumber::Syntax, "unexpected \"" + t.text + "\"");
    return ParseAssignOrCall();
  }

  // Reads a type name and an optional "()" that makes it an array. Several spellings share a base
  // type: Integer and Int32 are one, and Single is held as Double. Any other name is an
  // UnknownType error.
  ScriptType ParseType() {
    const Token& t = Peek();
    if (t.type != Tok::Ident) FailHere(CompileErrorNumber::UnknownType, "expected a type name");
    const std::string& n = t.lower;
    ScriptType type;
    if (n == "string") {
      type.base = ValueType::String;
    } else if (n == "integer" || n == "int32") {
      type.base = ValueType::Integer;
    } else if (n == "int64") {
      type.base = ValueType::Int64;
    } else if (n == "double" || n == "single") {
      type.base = ValueType::Double;
    } else if (n == "boolean") {
      type.base = ValueType::Boolean;
    } else if (n == "variant") {
      type.base = ValueType::Variant;
    } else {
      FailHere(CompileErrorNumber::UnknownType, "unknown type \"" + t.text + "\"");
    }
    Advance();
    // Both parentheses are checked before either is taken, so a "(" with something else behind it
    // stays in place and is judged by the caller.
    if (Peek().type == Tok::LParen && Peek(1).type == Tok::RParen) {
      Advance();
      Advance();
      type.array = true;
    }
    return type;
  }

  std::string ExpectName(const char* what) {
    const Token& t = Peek();
    if (t.type != Tok::Ident || IsKeyword(t.lower))
      FailHere(CompileErrorNumber::Syntax, std::string("expected ") + what + ", found " + Shown());
    std::string name = t.text;
    Advance();
    return name;
  }

  // Reads Dim and Const, which differ in that a Const must have a value and takes no parentheses
  // after its name. All names of one line end up as items of a single statement, in the order
  // written.
  StmtPtr ParseDim() {
    bool isConst = AtKw("const");
    auto s = NewStmt(StmtKind::Dim, Advance().line);
    do {
      DimItem item;
      item.line = Peek().line;
      item.name = ExpectName("a variable name");
      item.isConst = isConst;
      bool arraySuffix = false;
      // "Dim a(10)" stores 10 as the size expression, while "Dim a()" leaves size empty; both mark
      // the item as an array.
      if (Peek().type == Tok::LParen && !isConst) {
        Advance();
        arraySuffix = true;
        if (Peek().type != Tok::RParen) item.size = ParseExpr();
        Expect(Tok::RParen, "\")\"");
      }
      if (MatchKw("as")) {
        item.type = ParseType();
        item.typed = true;
        // The parentheses may follow the name or the type but not both, so "Dim a() As String()"
        // is refused.
        if (item.type.array && arraySuffix)
          FailHere(CompileErrorNumber::Syntax, "arrays have one dimension");
      }
      // Set after the As clause, because that clause replaces item.type as a whole and would wipe
      // the array mark.
      if (arraySuffix) item.type.array = true;
      if (Peek().type == Tok::Eq) {
        if (item.size)
          FailHere(CompileErrorNumber::Syntax, "an array with a size takes no initial value");
        Advance();
        item.init = ParseExpr();
      } else if (isConst) {
        FailHere(CompileErrorNumber::Syntax, "expected \"=\" and the constant's value");
      }
      // The loop condition below takes the comma and goes round again, so a comma at the end of
      // the line leads to an error about a missing variable name.
      s->dims.push_back(std::move(item));
    } while (Peek().type == Tok::Comma && (Advance(), true));
    // "Dim a, b As String": names without a type or value take the next type written.
    for (size_t i = s->dims.size(); i-- > 0;) {
      DimItem& d = s->dims[i];
      if (d.typed || d.init || i + 1 == s->dims.size()) continue;
      const DimItem& next = s->dims[i + 1];
      if (next.typed) {
        d.typed = true;
        d.type.base = next.type.base;
      }
    }
    return s;
  }

  ExprPtr ParseCondition() { return ParseExpr(); }

  // Handles both forms of If. The token after Then decides: a line end opens a block that runs to
  // End If, anything else is a one-line If. conds and blocks run in parallel, so blocks[i] belongs
  // to conds[i], and the Else part is kept apart in elseBlock.
  StmtPtr ParseIf() {
    auto s = NewStmt(StmtKind::If, Advance().line);
    s->conds.push_back(ParseCondition());
    ExpectKw("then", "\"Then\"");
    if (Peek().type != Tok::Newline) {  // one-line If
      DepthGuard guard(*this);          // "If a Then If b Then ..." nests without a block
      ++inlineIf_;
      // Lowers the count on a throw as well. If it stayed raised after an error, later lines would
      // go on treating Else as a statement end and refusing loops.
      struct Leave {
        int& n;
        ~Leave() { --n; }
      } leave{inlineIf_};
      Block then;
      then.push_back(ParseStatement());
      s->blocks.push_back(std::move(then));
      // An Else goes to the innermost one-line If, since that call returns first: in "If a Then If
      // b Then x Else y" the y belongs to b.
      if (MatchKw("else")) s->elseBlock.push_back(ParseStatement());
      // AtStatementEnd accepts Else while inlineIf_ is raised, so a second Else has to be refused
      // separately. "If a Then x Else y Else z" fails here at the last Else.
      if (!AtStatementEnd() || AtKw("else"))
        FailHere(CompileErrorNumber::Syntax, "expected the end of the statement, found " + Shown());
      return s;
    }
    // The predicate looks at the words without taking them, and the loop below then decides which
    // branch follows. "End" needs its second word checked, or an "End Select" would close the If.
    auto atBranchEnd = [this] {
      return AtKw("elseif") || AtKw("else") || AtKw("endif") || (AtKw("end") && AtKw("if", 1));
    };
    int open = s->line;
    s->blocks.push_back(ParseBlock(atBranchEnd, open, "End If"));
    while (true) {
      if (MatchKw("elseif")) {
        s->conds.push_back(ParseCondition());
        ExpectKw("then", "\"Then\"");
        ExpectStatementEnd();
        s->blocks.push_back(ParseBlock(atBranchEnd, open, "End If"));
      } else if (MatchKw("else")) {
        ExpectStatementEnd();
        s->elseBlock = ParseBlock(
            [this] { return AtKw("endif") || (AtKw("end") && AtKw("if", 1)); }, open, "End If");
        if (AtKw("else") || AtKw("elseif"))
          FailHere(CompileErrorNumber::Syntax, "Else must be the If's last branch");
      } else {
        // The block has ended at either "EndIf" or "End If", so when the single word does not
        // match there are exactly two tokens to take.
        if (!MatchKw("endif")) {
          Advance();
          Advance();
        }
        return s;
      }
    }
  }

  // The loop variable of For and For Each, declared here when written with As.
  void ParseLoopVariable(Stmt& s) {
    int line = Peek().line;
    std::string name = ExpectName("a loop variable");
    if (MatchKw("as")) {
      DimItem item;
      item.name = name;
      item.line = line;
      item.type = ParseType();
      item.typed = true;
      // Only a variable written with As gets a dims entry. An empty dims tells the Resolver to
      // look for an existing variable first and to declare one only if there is none.
      s.dims.push_back(std::move(item));
    }
    s.target = NewName(name, line);
  }

  // The name after Next is optional. It is stepped over and does not reach the tree.
  void ParseNextName() {
    if (Peek().type == Tok::Ident && !IsKeyword(Peek().lower)) Advance();
  }

  // Reads both loop forms. The line of the For keyword is kept so that a missing Next is reported
  // at the loop's start; ParseBlock stops in front of Next, which the Advance after it takes.
  StmtPtr ParseFor() {
    int line = Advance().line;
    if (MatchKw("each")) {
      auto s = NewStmt(StmtKind::ForEach, line);
      ParseLoopVariable(*s);
      ExpectKw("in", "\"In\"");
      s->value = ParseExpr();
      ExpectStatementEnd();
      s->blocks.push_back(ParseBlock([this] { return AtKw("next"); }, line, "Next"));
      Advance();
      ParseNextName();
      return s;
    }
    auto s = NewStmt(StmtKind::For, line);
    ParseLoopVariable(*s);
    Expect(Tok::Eq, "\"=\"");
    s->value = ParseExpr();
    ExpectKw("to", "\"To\"");
    s->limit = ParseExpr();
    // Without a Step the field stays null, and later passes have to test it.
    if (MatchKw("step")) s->step = ParseExpr();
    ExpectStatementEnd();
    s->blocks.push_back(ParseBlock([this] { return AtKw("next"); }, line, "Next"));
    Advance();
    ParseNextName();
    return s;
  }

  StmtPtr ParseWhile() {
    auto s = NewStmt(StmtKind::While, Advance().line);
    s->value = ParseCondition();
    ExpectStatementEnd();
    s->blocks.push_back(ParseBlock(
        [this] { return AtKw("wend") || (AtKw("end") && AtKw("while", 1)); }, s->line, "Wend"));
    if (!MatchKw("wend")) {
      Advance();
      Advance();
    }
    return s;
  }

  // The test may stand after Do or after Loop, and a loop with neither is accepted too. pre with
  // value holds the first kind, post with postCond the second.
  StmtPtr ParseDo() {
    auto s = NewStmt(StmtKind::Do, Advance().line);
    if (MatchKw("while")) {
      s->pre = LoopTest::While;
      s->value = ParseCondition();
    } else if (MatchKw("until")) {
      s->pre = LoopTest::Until;
      s->value = ParseCondition();
    }
    ExpectStatementEnd();
    s->blocks.push_back(ParseBlock([this] { return AtKw("loop"); }, s->line, "Loop"));
    Advance();
    if (MatchKw("while")) {
      s->post = LoopTest::While;
      s->postCond = ParseCondition();
    } else if (MatchKw("until")) {
      s->post = LoopTest::Until;
      s->postCond = ParseCondition();
    }
    // Checked after the whole loop has been read, so parsing resumes behind the Loop line and the
    // body is not taken for statements of the enclosing block. The error goes to the line of the
    // Do.
    if (s->pre != LoopTest::None && s->post != LoopTest::None)
      Fail(s->line, CompileErrorNumber::Syntax, "a Do loop has one test, at its start or its end");
    return s;
  }

  // Each Case becomes a clause with its own items and body, and Case Else goes to elseBlock.
  // ParseBlock returns at the next Case or at End Select, and this loop then decides which of the
  // two it is.
  StmtPtr ParseSelect() {
    auto s = NewStmt(StmtKind::Select, Advance().line);
    ExpectKw("case", "\"Case\"");
    s->value = ParseExpr();
    ExpectStatementEnd();
    auto atClauseEnd = [this] { return AtKw("case") || (AtKw("end") && AtKw("select", 1)); };
    bool sawElse = false;
    while (true) {
      // Blank lines may stand between the Select line and the first Case, where no ParseBlock is
      // running to skip them.
      SkipNewlines();
      if (Peek().type == Tok::End)
        Fail(s->line, CompileErrorNumber::BlockNotClosed, "missing End Select");
      if (AtKw("end") && AtKw("select", 1)) {
        Advance();
        Advance();
        return s;
      }
      if (!AtKw("case")) FailHere(CompileErrorNumber::Syntax, "expected \"Case\"");
      // The body of Case Else also ends at a further Case, so the order is enforced here, when the
      // loop comes round again.
      if (sawElse) FailHere(CompileErrorNumber::Syntax, "Case Else must be the last Case");
      int line = Advance().line;
      if (MatchKw("else")) {
        sawElse = true;
        ExpectStatementEnd();
        s->elseBlock = ParseBlock(atClauseEnd, s->line, "End Select");
        continue;
      }
      CaseClause clause;
      clause.line = line;
      do {
        CaseItem item;
        // Three forms are told apart: "Is > 5" stores the operator and one operand, "1 To 5"
        // stores both bounds in a and b, and a plain value fills a alone. "Case 1 To 5, 9" gives
        // two items in one clause. The expression 1 ends by itself at To, which is no infix
        // operator.
        if (MatchKw("is")) {
          item.kind = CaseItem::Kind::Is;
          std::optional<Op> op = ComparisonOp(Peek().type);
          if (!op) FailHere(CompileErrorNumber::Syntax, "expected a comparison after \"Is\"");
          Advance();
          item.op = *op;
          item.a = ParseExpr();
        } else {
          item.a = ParseExpr();
          if (MatchKw("to")) {
            item.kind = CaseItem::Kind::Range;
            item.b = ParseExpr();
          }
        }
        clause.items.push_back(std::move(item));
      } while (Peek().type == Tok::Comma && (Advance(), true));
      ExpectStatementEnd();
      clause.body = ParseBlock(atClauseEnd, s->line, "End Select");
      s->cases.push_back(std::move(clause));
    }
  }

  // Records which kind of block to leave. Whether such a block is really open is checked by the
  // Resolver.
  StmtPtr ParseExit() {
    auto s = NewStmt(StmtKind::Exit, Advance().line);
    if (MatchKw("for")) {
      s->exit = ExitKind::For;
    } else if (MatchKw("do")) {
      s->exit = ExitKind::Do;
    } else if (MatchKw("while")) {
      s->exit = ExitKind::While;
    } else if (MatchKw("sub")) {
      s->exit = ExitKind::Sub;
    } else if (MatchKw("function")) {
      s->exit = ExitKind::Function;
    } else {
      FailHere(CompileErrorNumber::Syntax, "expected For, Do, While, Sub or Function after Exit");
    }
    return s;
  }

  StmtPtr ParseReturn() {
    auto s = NewStmt(StmtKind::Return, Advance().line);
    // The value is optional, and in "If a Then Return Else b" the Else ends the statement, so
    // value stays null.
    if (!AtStatementEnd()) s->value = ParseExpr();
    return s;
  }

  StmtPtr ParseRedim() {
    auto s = NewStmt(StmtKind::Redim, Advance().line);
    // "Redim a(10)" has the shape of a call, so it is read as one and taken apart: the argument 10
    // becomes the statement's value and a its target. Missing parentheses, a method call with a
    // dot, or more than one bound are refused.
    ExprPtr e = ParsePrimary();
    if (e->kind != ExprKind::Call || !e->parens || e->receiver || e->args.size() != 1)
      Fail(s->line, CompileErrorNumber::Syntax, "expected Redim array(upper bound)");
    s->value = std::move(e->args[0]);
    // If something other than a bare name stood before the last parentheses, it sits in left and
    // becomes the target as it is.
    if (e->left) {
      s->target = std::move(e->left);
    } else {
      s->target = NewName(e->name, e->line);
    }
    return s;
  }

  // Reads the first operand and lets the next token decide: "=" makes an assignment, anything else
  // a call. Only a primary is read, not a full expression, because ParseExpr would take "x = 5"
  // for a comparison.
  StmtPtr ParseAssignOrCall() {
    int line = Peek().line;
    ExprPtr target = ParsePrimary();
    if (Peek().type == Tok::Eq) {
      Advance();
      auto s = NewStmt(StmtKind::Assign, line);
      s->target = std::move(target);
      s->value = ParseExpr();
      return s;
    }
    auto s = NewStmt(StmtKind::Call, line);
    // A bare name begins a call without parentheses, and the rest of the line is its argument
    // list. "Print -1" therefore calls Print with -1 and is not a subtraction.
    if (target->kind == ExprKind::Name) {
      auto call = NewExpr(ExprKind::Call, target->line);
      call->name = std::move(target->name);
      call->lower = std::move(target->lower);
      if (!AtStatementEnd()) ParseArguments(call->args);
      Measure(*call);
      s->value = std::move(call);
      return s;
    }
    // A second pair of parentheses, as in "a(1)(2)", indexes a value and calls nothing, so it
    // cannot stand alone as a statement.
    if (target->kind != ExprKind::Call || (target->left && !target->receiver))
      Fail(line, CompileErrorNumber::Syntax, "expected an assignment or a call");
    if (!AtStatementEnd()) {
      // The receiver of a dotted call sits in args[0], so it is left out when counting what was
      // written between the parentheses.
      size_t own = target->args.size() - (target->receiver ? 1 : 0);
      if (!target->parens) {
        ParseArguments(target->args);  // receiver.Name arg, arg
        Measure(*target);
      } else if (own == 1) {
        // "Print (a) & b": the parentheses belonged to the first argument.
        ExprPtr first = ParseInfix(std::move(target->args.back()), 0);
        // For "Print (a) & b, c" the primary was Print(a). ParseInfix goes on from a and returns a
        // & b, which takes the place of a; the comma then adds c, and the call ends with two
        // arguments. For "Print (a), b" ParseInfix returns a unchanged.
        target->args.back() = std::move(first);
        if (Peek().type == Tok::Comma) {
          Advance();
          ParseArguments(target->args);
        }
        // Arguments were changed after the node was first measured, so its height has to be worked
        // out again.
        Measure(*target);
      } else {
        FailHere(CompileErrorNumber::Syntax, "expected the end of the statement, found " + Shown());
      }
    }
    s->value = std::move(target);
    return s;
  }

  void ParseArguments(std::vector<ExprPtr>& args) {
    do {
      args.push_back(ParseExpr());
    } while (Peek().type == Tok::Comma && (Advance(), true));
  }

  // Reads a Sub or Function from its header to the matching End. The body must end with the same
  // kind of word it began with: "End Function" inside a Sub is reported as a stray closing word.
  std::unique_ptr<Proc> ParseProc() {
    auto proc = std::make_unique<Proc>();
    proc->isFunction = AtKw("function");
    proc->line = Advance().line;
    proc->name = ExpectName("a name");
    proc->lower = Lowercase(proc->name);
    if (Peek().type == Tok::LParen) {
      Advance();
      if (Peek().type != Tok::RParen) {
        do {
          // ByVal is accepted and leaves no trace in the tree.
          MatchKw("byval");
          Param param;
          param.line = Peek().line;
          param.name = ExpectName("a parameter name");
          bool arraySuffix = false;
          if (Peek().type == Tok::LParen) {
            Advance();
            Expect(Tok::RParen, "\")\"");
            arraySuffix = true;
          }
          if (MatchKw("as")) param.type = ParseType();
          if (arraySuffix) param.type.array = true;
          proc->params.push_back(std::move(param));
        } while (Peek().type == Tok::Comma && (Advance(), true));
      }
      Expect(Tok::RParen, "\")\"");
    }
    // Only a Function reads a result type. An As behind a Sub's parameters is left over and fails
    // in ExpectStatementEnd.
    if (proc->isFunction && MatchKw("as")) proc->result = ParseType();
    ExpectStatementEnd();
    const char* kind = proc->isFunction ? "function" : "sub";
    proc->body = ParseBlock([this, kind] { return AtKw("end") && AtKw(kind, 1); }, proc->line,
                            proc->isFunction ? "End Function" : "End Sub");
    Advance();
    Advance();
    return proc;
  }

  // ---- expressions --------------------------------------------------------------------------

  ExprPtr NewExpr(ExprKind kind, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
  }
  // Sets e's height from its operands; past the bound the expression is too deep to walk.
  void Measure(Expr& e) {
    int below = e.left ? e.left->height : 0;
    for (const ExprPtr& a : e.args) below = std::max(below, a->height);
    e.height = below + 1;
    if (e.height > kMaxDepth) FailHere(CompileErrorNumber::TooDeep, "nested too deeply");
  }

  ExprPtr NewName(const std::string& name, int line) {
    auto e = NewExpr(ExprKind::Name, line);
    e->name = name;
    e->lower = Lowercase(name);
    return e;
  }

  static std::optional<Op> ComparisonOp(Tok t) {
    switch (t) {
      case Tok::Eq:
        return Op::Eq;
      case Tok::Ne:
        return Op::Ne;
      case Tok::Lt:
        return Op::Lt;
      case Tok::Gt:
        return Op::Gt;
      case Tok::Le:
        return Op::Le;
      case Tok::Ge:
        return Op::Ge;
      default:
        return std::nullopt;
    }
  }

  // Repeats the numbers of InfixOp, which ParseInfix compares with these to see whether two
  // operators share a level. A change in one table must be made in the other, or operators of one
  // level would stop joining or different levels would mix.
  static int BindingPower(Op op) {
    switch (op) {
      case Op::Or:
      case Op::Xor:
        return 10;
      case Op::And:
        return 20;
      case Op::Eq:
      case Op::Ne:
      case Op::Lt:
      case Op::Gt:
      case Op::Le:
      case Op::Ge:
        return 30;
      case Op::Concat:
        return 35;
      case Op::Add:
      case Op::Sub:
        return 40;
      case Op::Mul:
      case Op::Div:
      case Op::IntDiv:
      case Op::Mod:
        return 50;
      case Op::Pow:
        return 70;
      case Op::Neg:
      case Op::Not:
        break;
    }
    return 60;
  }

  // Binding powers, loosest first: Or Xor | And | comparisons | & | + - | * / \ Mod | unary | ^.
  std::optional<Op> InfixOp(int& bp) const {
    const Token& t = Peek();
    if (std::optional<Op> cmp = ComparisonOp(t.type)) {
      bp = 30;
      return cmp;
    }
    switch (t.type) {
      case Tok::Plus:
        bp = 40;
        return Op::Add;
      case Tok::Minus:
        bp = 40;
        return Op::Sub;
      case Tok::Amp:
        bp = 35;
        return Op::Concat;
      case Tok::Star:
        bp = 50;
        return Op::Mul;
      case Tok::Slash:
        bp = 50;
        return Op::Div;
      case Tok::Backslash:
        bp = 50;
        return Op::IntDiv;
      case Tok::Caret:
        bp = 70;
        return Op::Pow;
      case Tok::Ident:
        if (t.lower == "mod") {
          bp = 50;
          return Op::Mod;
        }
        if (t.lower == "and") {
          bp = 20;
          return Op::And;
        }
        if (t.lower == "or") {
          bp = 10;
          return Op::Or;
        }
        if (t.lower == "xor") {
          bp = 10;
          return Op::Xor;
        }
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  // minBp is the strength of the operator to the left: only operators that bind more strongly are
  // taken into this expression. The guard counts each parenthesis, sign and right operand while it
  // is being read.
  ExprPtr ParseExpr(int minBp = 0) {
    DepthGuard guard(*this);
    return ParseInfix(ParseUnary(), minBp);
  }

  ExprPtr ParseInfix(ExprPtr left, int minBp) {
    while (true) {
      int bp = 0;
      std::optional<Op> op = InfixOp(bp);
      // Equal strength stops as well, which makes operators group to the left. In "a - b - c" the
      // right side of the first minus is read with 40, meets the second minus at 40 and returns b
      // alone.
      if (!op || bp <= minBp) return left;
      int line = Advance().line;
      // For "^" the limit is one lower, so an equal "^" on the right is taken in: "2 ^ 3 ^ 2" is
      // read with limit 69 and becomes 2 ^ (3 ^ 2). For "a + b * c" the right side is read with 40
      // and takes in the product at 50.
      ExprPtr right = ParseExpr(*op == Op::Pow ? bp - 1 : bp);
      // The operators of one level are left-associative (but "^"), so "a + b - c" joins
      // "a + b" as its third operand; "(a + b) - c" means the same.
      if (left->kind == ExprKind::Binary && BindingPower(left->ops[0]) == bp && *op != Op::Pow) {
        left->ops.push_back(*op);
        // The node already counts itself, so only the new operand can raise the height. A sum of
        // height 2 stays at 2 when an operand of height 1 joins, however many follow.
        left->height = std::max(left->height, right->height + 1);
        left->args.push_back(std::move(right));
        if (left->height > kMaxDepth) FailHere(CompileErrorNumber::TooDeep, "nested too deeply");
        continue;
      }
      auto e = NewExpr(ExprKind::Binary, line);
      e->ops.push_back(*op);
      e->args.push_back(std::move(left));
      e->args.push_back(std::move(right));
      Measure(*e);
      left = std::move(e);
    }
  }

  ExprPtr ParseUnary() {
    const Token& t = Peek();
    if (t.type == Tok::Minus || AtKw("not")) {
      int line = Advance().line;
      auto e = NewExpr(ExprKind::Unary, line);
      e->op = t.type == Tok::Minus ? Op::Neg : Op::Not;
      // Reads its operand with 60, above "*" at 50 and below "^" at 70. "-a * b" is therefore (-a)
      // * b, while "-a ^ b" is -(a ^ b).
      e->left = ParseExpr(60);
      Measure(*e);
      return e;
    }
    if (t.type == Tok::Plus) {
      Advance();
      // A leading plus adds no node; the operand is returned as it is.
      return ParseExpr(60);
    }
    return ParsePrimary();
  }

  ExprPtr ParsePrimary() {
    const Token& t = Peek();
    ExprPtr e;
    switch (t.type) {
      case Tok::Integer:
        e = NewExpr(ExprKind::Literal, t.line);
        // The wide flag on the token decides which number type the literal gets: a token without
        // it is narrowed to 32 bits.
        e->value = t.wide ? ScriptValue(t.integer) : ScriptValue(static_cast<int32_t>(t.integer));
        Advance();
        break;
      case Tok::Double:
        e = NewExpr(ExprKind::Literal, t.line);
        e->value = ScriptValue(t.number);
        Advance();
        break;
      case Tok::String:
        e = NewExpr(ExprKind::Literal, t.line);
        e->value = ScriptValue(t.text, TextEncoding::UTF8);
        Advance();
        break;
      case Tok::LParen: {
        Advance();
        // Parentheses leave no node of their own; the grouping lives on in the shape of the tree.
        // The limit starts again at 0, so loose operators such as Or are allowed inside.
        e = ParseExpr();
        Expect(Tok::RParen, "\")\"");
        break;
      }
      case Tok::Ident:
        if (t.lower == "true" || t.lower == "false") {
          e = NewExpr(ExprKind::Literal, t.line);
          e->value = ScriptValue(t.lower == "true");
          Advance();
          break;
        }
        // Without this test a missing operand, as in "x = Then", would make a variable out of the
        // keyword.
        if (IsKeyword(t.lower))
          FailHere(CompileErrorNumber::Syntax, "expected a value, found " + Shown());
        e = NewName(t.text, t.line);
        Advance();
        break;
      default:
        FailHere(CompileErrorNumber::Syntax, "expected a value, found " + Shown());
    }
    return ParsePostfix(std::move(e));
  }

  // Wraps the value in one node for each "(...)" or ".name" that follows, from left to right, so
  // "a(1).b" is a call of b on the result of a(1).
  ExprPtr ParsePostfix(ExprPtr e) {
    while (true) {
      if (Peek().type == Tok::LParen) {
        int line = Advance().line;
        auto call = NewExpr(ExprKind::Call, line);
        call->parens = true;
        // A name in front of the parentheses moves into the node and leaves left empty, so the
        // Resolver can decide between a call and an index. Any other value goes to left and can
        // only be indexed.
        if (e->kind == ExprKind::Name) {
          call->line = e->line;
          call->name = std::move(e->name);
          call->lower = std::move(e->lower);
        } else {
          call->left = std::move(e);
        }
        if (Peek().type != Tok::RParen) ParseArguments(call->args);
        Expect(Tok::RParen, "\")\"");
        Measure(*call);
        e = std::move(call);
      } else if (Peek().type == Tok::Dot) {
        int line = Advance().line;
        auto call = NewExpr(ExprKind::Call, line);
        call->receiver = true;
        const Token& n = Peek();
        // Keywords are allowed after a dot, as only the token type is tested: "x.next" parses.
        if (n.type != Tok::Ident)
          FailHere(CompileErrorNumber::Syntax, "expected a name after \".\"");
        call->name = n.text;
        call->lower = n.lower;
        Advance();
        // The receiver is stored as the first argument, ahead of those in parentheses, so "x.f(1)"
        // has two arguments. Counts made from args have to allow for it.
        call->args.push_back(std::move(e));
        if (Peek().type == Tok::LParen) {
          Advance();
          call->parens = true;
          if (Peek().type != Tok::RParen) ParseArguments(call->args);
          Expect(Tok::RParen, "\")\"");
        }
        Measure(*call);
        e = std::move(call);
      } else {
        return e;
      }
    }
  }

  // Not changed after construction. Several methods hold a reference to a token across Advance and
  // rely on that.
  std::vector<Token> toks_;
  std::vector<CompileError>& errors_;
  size_t pos_ = 0;
  int depth_ = 0;
  // The number of one-line Ifs being read; above zero, Else ends a statement and loops are
  // refused.
  int inlineIf_ = 0;
};

}  // namespace

// Always returns a Program, even when errors were added, with the failed statements left out. The
// token list must end with an End token.
Program Parse(std::vector<Token> tokens, std::vector<CompileError>& errors) {
  return Parser(std::move(tokens), errors).Run();
}

}  // namespace pf::script
