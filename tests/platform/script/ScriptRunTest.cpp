#include <gtest/gtest.h>

#include <boost/context/fiber.hpp>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Fiber.h"
#include "platform/core/Thread.h"
#include "platform/script/Script.h"

namespace {

using Kind = pf::ScriptRuntimeError::Kind;

// Runs source and records every callback.
struct Recorder {
  std::vector<std::string> output;
  std::vector<std::pair<int, int>> compileErrors;
  int runtimeLine = 0;
  std::string runtimeMessage;
  Kind runtimeKind = Kind::Host;
  pf::Script::Result result = pf::Script::Result::Ok;

  void Attach(pf::Script& script) {
    script.Print = [this](const std::string& t) { output.push_back(t); };
    script.CompilerError = [this](int32_t line, int32_t number, const std::string&) {
      compileErrors.emplace_back(line, number);
    };
    script.RuntimeError = [this](int32_t line, const pf::ScriptRuntimeError& e) {
      runtimeLine = line;
      runtimeMessage = e.what();
      runtimeKind = e.kind();
    };
  }

  static Recorder Run(const std::string& source, int64_t stepLimit = 5'000'000) {
    Recorder r;
    pf::Script script;
    script.Source = source;
    script.StepLimit = stepLimit;
    r.Attach(script);
    r.result = script.Run();
    return r;
  }
};

TEST(ScriptLines, EveryLineEndCountsOneLine) {
  const char* sources[] = {
      "Print \"a\"\rPrint \"b\"\r\rPrint c\r",
      "Print \"a\"\r\nPrint \"b\"\r\n\r\nPrint c\r\n",
      "Print \"a\"\nPrint \"b\"\n\nPrint c",
      "Print \"a\"\r\nPrint \"b\"\r\rPrint c\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Recorder r = Recorder::Run(source);
    ASSERT_EQ(r.compileErrors.size(), 1u);
    EXPECT_EQ(r.compileErrors[0].first, 4);  // "c" is unknown on line 4
    EXPECT_TRUE(r.output.empty());
  }
  Recorder ok = Recorder::Run("Dim s As String = \"x\" _\r  + \"y\"\rPrint s\r' done\r");
  EXPECT_EQ(ok.output, std::vector<std::string>{"xy"});
  EXPECT_TRUE(ok.compileErrors.empty());
}

TEST(ScriptLines, HeaderAndOptionLinesAreComments) {
  Recorder r = Recorder::Run(
      "\xEF\xBB\xBF'MyRef;sets the referer\r"
      "'//'P0,A|B\r"
      "//OPTION:P0,1//Print \"one\"\r"
      "Print \"http://x/\" // trailing comment\r");
  EXPECT_EQ(r.output, std::vector<std::string>{"http://x/"});
}

struct RuntimeCase {
  const char* source;
  int line;
  Kind kind;
};

// Each source prints "a", then fails on its line; the output before the failure stays.
template <std::size_t N>
void ExpectRuntimeErrors(const RuntimeCase (&cases)[N]) {
  for (const RuntimeCase& c : cases) {
    SCOPED_TRACE(c.source);
    Recorder r = Recorder::Run(c.source);
    EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
    EXPECT_EQ(r.output, std::vector<std::string>{"a"});
    EXPECT_EQ(r.runtimeLine, c.line) << r.runtimeMessage;
    EXPECT_EQ(r.runtimeKind, c.kind) << r.runtimeMessage;
  }
}

TEST(ScriptRuntime, StopsOnTheFailingLineAfterEarlierOutput) {
  const RuntimeCase cases[] = {
      {"Print \"a\"\nDim x(1) As String\nx(2) = \"b\"", 3, Kind::OutOfRange},
      {"Print \"a\"\nDim x(-1) As String\nPrint x(-1)", 3, Kind::OutOfRange},
      {"Print \"a\"\nDim s As String\nDim n As Integer\nn = s", 4, Kind::TypeMismatch},
      {"Print \"a\"\nPrint 1 + \"2\"", 2, Kind::TypeMismatch},
      {"Print \"a\"\nIf 1 Then Print \"b\"", 2, Kind::TypeMismatch},
      {"Print \"a\"\nDim z As Integer\nPrint 5 \\ z", 3, Kind::DivisionByZero},
      {"Print \"a\"\nPrint 5 Mod 0", 2, Kind::DivisionByZero},
      {"Print \"a\"\nPrint 1.5 / 0", 2, Kind::DivisionByZero},
      {"Print \"a\"\nDim v\nPrint v & \"x\"", 3, Kind::Nil},
      {"Print \"a\"\nDim i As Integer = 2147483647\ni = i + 1", 3, Kind::Overflow},
      {"Print \"a\"\nDim s As String = Mid(\"x\", 1)\nRemove Split(s), 1", 3, Kind::OutOfRange},
      {"Print \"a\"\nFunction F(n As Integer) As Integer\n  Return 10 \\ n\nEnd Function\n"
       "Print F(0)",
       3, Kind::DivisionByZero},
      {"Print \"a\"\nFor i As Integer = 1 To 3 Step 0\nNext", 2, Kind::OutOfRange},
      {"Print \"a\"\nDim x(-1) As String\nRedim x(2000000000)", 3, Kind::OutOfRange},
      {"Print \"a\"\nDim x(2000000000) As Integer", 2, Kind::OutOfRange},
      {"Print \"a\"\nDim x(4194303) As Integer\nAppend x, 1", 3, Kind::OutOfRange},
  };
  ExpectRuntimeErrors(cases);
}

TEST(ScriptLimits, SizesPastTheArrayCapNameTheCap) {
  const char* sources[] = {
      "Dim a(4194304) As Integer\r",
      "Dim a(-1) As String\rRedim a(4194304)\r",
      "Dim a(-1) As String\rRedim a(9999999999)\r",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Recorder r = Recorder::Run(source);
    EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
    EXPECT_EQ(r.runtimeMessage, "array of more than 4194304 elements");
  }
  // A step that would carry the variable past a limit its type can hold is still an error.
  Recorder past = Recorder::Run("For i As Integer = 2147483640 To 1e10 Step 5\rNext\r");
  EXPECT_EQ(past.result, pf::Script::Result::RuntimeError);
  EXPECT_EQ(past.runtimeMessage, "number out of range");
}

TEST(ScriptLimits, ARunawayLoopEndsInARuntimeError) {
  const char* loops[] = {
      "Print \"start\"\nWhile True\nWend",
      "Print \"start\"\nDo\nLoop",
      "Print \"start\"\nDim i As Integer\nFor i = 1 To 2\n  i = 1\nNext",
      "Print \"start\"\nSub Spin()\n  Do\n    Dim x As Integer = 1\n  Loop\nEnd Sub\nSpin",
  };
  for (const char* source : loops) {
    SCOPED_TRACE(source);
    Recorder r = Recorder::Run(source, 10'000);
    EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
    EXPECT_EQ(r.runtimeKind, Kind::StepBudget);
    EXPECT_EQ(r.output, std::vector<std::string>{"start"});
  }
  // The default budget leaves room for real work.
  Recorder busy =
      Recorder::Run("Dim n As Integer\nFor i As Integer = 1 To 100000\n  n = n + 1\nNext\nPrint n");
  EXPECT_EQ(busy.output, std::vector<std::string>{"100000"});
}

TEST(ScriptLimits, DeepRecursionEndsInARuntimeError) {
  Recorder r = Recorder::Run(
      "Function Down(n As Integer) As Integer\n"
      "  Return Down(n + 1)\n"
      "End Function\n"
      "Print \"go\"\n"
      "Print Down(0)\n");
  EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
  EXPECT_EQ(r.runtimeKind, Kind::Recursion);
  EXPECT_EQ(r.runtimeLine, 2);
  EXPECT_EQ(r.output, std::vector<std::string>{"go"});

  pf::Script script;
  script.RecursionLimit = 10;
  script.Source =
      "Function Depth(n As Integer) As Integer\n"
      "  If n = 0 Then Return 0\n"
      "  Return 1 + Depth(n - 1)\n"
      "End Function\n"
      "Print Depth(9)\nPrint Depth(10)\n";
  Recorder limited;
  limited.Attach(script);
  EXPECT_EQ(script.Run(), pf::Script::Result::RuntimeError);
  EXPECT_EQ(limited.output, std::vector<std::string>{"9"});
}

// Each grows a text by doubling, which fits the step budget long before the text fits memory.
TEST(ScriptLimits, AGrowingTextEndsInARuntimeErrorAtItsCap) {
  const RuntimeCase cases[] = {
      {"Print \"a\"\nDim s As String = \"x\"\nFor i As Integer = 1 To 40\n  s = s & s\nNext", 4,
       Kind::OutOfRange},
      {"Print \"a\"\nDim s As String = \"x\"\nFor i As Integer = 1 To 40\n  s = s + s\nNext", 4,
       Kind::OutOfRange},
      {"Print \"a\"\nDim s As String = \"x\"\nFor i As Integer = 1 To 40\n"
       "  s = ReplaceAll(s, \"x\", \"x\" & s)\nNext",
       4, Kind::OutOfRange},
      {"Print \"a\"\nDim s As String = \"x\"\nFor i As Integer = 1 To 40\n"
       "  s = Replace(\"y\" & s, \"y\", s)\nNext",
       4, Kind::OutOfRange},
      {"Print \"a\"\nDim s As String = \"x\"\nDim parts(2) As String\n"
       "For i As Integer = 1 To 40\n  parts(0) = s\n  parts(1) = s\n  s = Join(parts, s)\nNext",
       7, Kind::OutOfRange},
      // One element per character would pass the array cap.
      {"Print \"a\"\nDim s As String = \"x\"\nFor i As Integer = 1 To 23\n  s = s & s\nNext\n"
       "Dim parts() As String = Split(s, \"\")",
       6, Kind::OutOfRange},
  };
  ExpectRuntimeErrors(cases);
  // 64 MiB itself is allowed.
  Recorder full = Recorder::Run(
      "Dim s As String = \"x\"\nFor i As Integer = 1 To 26\n  s = s & s\nNext\nPrint LenB(s)");
  EXPECT_EQ(full.output, std::vector<std::string>{"67108864"});
}

// A host callback or the allocator failing ends the run, not the process.
TEST(ScriptLimits, AnyOtherFailureEndsInARuntimeError) {
  pf::Script script;
  script.Source = "Print \"a\"\nPrint Input(\"x\")\nPrint \"b\"";
  Recorder r;
  r.Attach(script);
  script.Input = [](const std::string&) -> std::string { throw std::bad_alloc(); };
  EXPECT_EQ(script.Run(), pf::Script::Result::RuntimeError);
  EXPECT_EQ(r.output, std::vector<std::string>{"a"});
  EXPECT_EQ(r.runtimeLine, 2);
  EXPECT_EQ(r.runtimeKind, Kind::Internal);
  EXPECT_EQ(r.runtimeMessage, "out of memory");
}

TEST(ScriptLimits, DeepNestingIsACompileErrorNotACrash) {
  std::string expr = std::string(5000, '(') + "1" + std::string(5000, ')');
  Recorder r = Recorder::Run("Print " + expr);
  ASSERT_EQ(r.compileErrors.size(), 1u);
  EXPECT_EQ(r.compileErrors[0].second, 14);

  std::string blocks;
  for (int i = 0; i < 300; ++i) blocks += "If True Then\n";
  Recorder b = Recorder::Run(blocks);
  EXPECT_EQ(b.result, pf::Script::Result::CompileError);
}

// A run never yields, so its budget bounds its time: texts it copies count as steps, and a text
// built by appending to its own variable grows where it lies.
TEST(ScriptLimits, TextWorkCountsAgainstTheStepBudget) {
  struct Case {
    const char* source;
    int64_t mostSteps;  // 0: ends by the step budget
  };
  const Case cases[] = {
      {"Dim s As String\nFor i As Integer = 1 To 200000\n  s = s & \"x\"\nNext\nPrint LenB(s)",
       420'000},
      {"Dim s\ns = \"\"\nFor i As Integer = 1 To 100000\n  s = s & \"ab\" & i & \",\"\nNext\n"
       "Print LenB(s)",
       220'000},
      {"Dim s As String\nWhile True\n  s = s & \"x\"\nWend", 0},
      {"Dim s As String\nWhile True\n  s = \"x\" & s\nWend", 0},
      {"Dim s As String\nWhile True\n  s = s + \"x\"\nWend", 0},
      {"Dim s As String = \"x\"\nWhile True\n  s = Mid(s, 1) & \"x\"\nWend", 0},
      {"Dim s As String\nWhile True\n  s = s & \"x\"\n  Print s\nWend", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    pf::Script script;
    script.Source = c.source;
    if (!c.mostSteps) script.StepLimit = 500'000;
    int64_t printed = 0;
    script.Print = [&](const std::string& text) { printed += static_cast<int64_t>(text.size()); };
    pf::Script::Result result = script.Run();
    if (c.mostSteps) {
      EXPECT_EQ(result, pf::Script::Result::Ok);
      EXPECT_LT(script.StepsUsed, c.mostSteps);
    } else {
      EXPECT_EQ(result, pf::Script::Result::RuntimeError);
      EXPECT_LT(script.StepsUsed, script.StepLimit + script.StepLimit / 10);
      // What the run copied, and so its time, is bounded with the steps.
      EXPECT_LT(printed, script.StepLimit * 256);
    }
  }
}

// Searching a large text or array costs what it reads, so a loop of searches that copies
// nothing still ends after a few turns instead of after the budget's worth of them.
TEST(ScriptLimits, SearchesCountAgainstTheStepBudget) {
  const char* setup =
      "Dim big As String = \"x\"\nFor i As Integer = 1 To 20\n  big = big & big\nNext\n"  // 1 MiB
      "Dim other As String = big & \"\"\nDim n As Integer\nDim t As String\n"
      "Dim a(99999) As Integer\nDim b As Boolean\n";
  const char* loops[] = {
      "n = InStr(big, \"zz\")",      "n = InStrB(big, \"zz\")",
      "n = InStr(2, big, \"zz\")",   "t = ReplaceAll(big, \"zz\", \"y\")",
      "n = StrComp(big, other)",     "b = big = other",
      "n = IndexOf(a, 5)",           "Dim c(99999) As Integer",
      "a.Insert 0, 1\n  a.Remove 0",
  };
  for (const char* loop : loops) {
    SCOPED_TRACE(loop);
    pf::Script script;
    script.Source = std::string(setup) + "While True\n  " + loop + "\n  Print \"\"\nWend";
    script.StepLimit = 500'000;
    int turns = 0;
    script.Print = [&](const std::string&) { ++turns; };
    EXPECT_EQ(script.Run(), pf::Script::Result::RuntimeError);
    EXPECT_LT(turns, 200);
  }
}

// Appending in place is invisible to the script: values that shared the text keep theirs, an
// operand that assigns the variable sees the old value, and what the built-ins remember about
// a text follows its growth.
TEST(ScriptRuntime, AppendingToAVariableKeepsEveryOtherValue) {
  Recorder r = Recorder::Run(
      "Dim s As String = \"ab\"\n"
      "Dim t As String = s\n"
      "s = s & \"c\"\n"
      "Dim a(0) As String\n"
      "a(0) = s\n"
      "s = s & \"d\" & s\n"
      "Print t & \",\" & a(0) & \",\" & s\n"
      "Dim g As String = \"a\"\n"
      "Function F() As String\n"
      "  g = \"zz\"\n"
      "  Return \"b\"\n"
      "End Function\n"
      "g = g & F()\n"
      "Print g\n"
      "Dim w As String = \"x\"\n"
      "For i As Integer = 1 To 9\n"
      "  w = w & w\n"
      "Next\n"
      "Print Str(Len(w)) & \" \" & NthField(w, \",\", 1).Len & \" \" & CountFields(w, \",\")\n"
      "w = w & \"\xC3\xA9,tail\"\n"
      "Print Str(Len(w)) & \" \" & NthField(w, \",\", 2) & \" \" & CountFields(w, \",\")\n");
  EXPECT_EQ(r.output,
            (std::vector<std::string>{"ab,abc,abcdabc", "ab", "512 512 1", "518 tail 2"}));
}

// What a run holds at once is bounded, texts in arrays, in variables and in the frames of
// calls, and array slots; what it drops is given back, and a shared text counts once.
TEST(ScriptLimits, WhatARunHoldsIsBounded) {
  struct Case {
    const char* source;
    bool fails;
  };
  const char* big =
      "Dim s As String = \"x\"\nFor i As Integer = 1 To 15\n  s = s & s\nNext\n";  // 32 KiB
  const Case cases[] = {
      {"Dim a(-1) As String\nFor i As Integer = 1 To 201\n  a.Append s & i\nNext", true},
      {"Dim a(-1) As Variant\nFor i As Integer = 1 To 201\n  Dim b(999) As Integer\n"
       "  a.Append b\nNext",
       true},
      {"Function Keep(n As Integer) As Integer\n  Dim t As String = s & n\n"
       "  If n = 0 Then Return 0\n  Return Keep(n - 1)\nEnd Function\nPrint Keep(90)",
       true},
      {"Dim parts() As String\nFor i As Integer = 1 To 201\n"
       "  parts = Split(s & s & s & s, \"\")\nNext",
       true},
      {"Dim t As String\nFor i As Integer = 1 To 201\n  t = s & i\nNext", false},
      {"Dim a(-1) As String\nFor i As Integer = 1 To 201\n  a.Append s\nNext", false},
      {"Dim a(-1) As String\nFor i As Integer = 1 To 201\n  a.Append s & i\n"
       "  Redim a(-1)\nNext",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    pf::Script script;
    script.Source = std::string(big) + "Print \"a\"\n" + c.source + "\nPrint \"done\"";
    script.MemoryLimit = 1 << 20;
    Recorder r;
    r.Attach(script);
    r.result = script.Run();
    if (c.fails) {
      EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
      EXPECT_EQ(r.runtimeKind, Kind::OutOfRange);
      EXPECT_EQ(r.runtimeMessage, "the script holds more than 1 MiB of texts and arrays");
      EXPECT_EQ(r.output, std::vector<std::string>{"a"});
    } else {
      EXPECT_EQ(r.result, pf::Script::Result::Ok) << r.runtimeMessage;
      EXPECT_EQ(r.output, (std::vector<std::string>{"a", "done"}));
    }
  }
}

// Runs body on the stack of a cooperative thread.
void OnThreadStack(const std::function<void()>& body) {
  pf::Fiber fiber(pf::Thread::kDefaultStackSize, body);
  fiber.Resume();
  ASSERT_TRUE(fiber.Finished());
}

std::string Repeat(const std::string& first, const std::string& each, int times,
                   const std::string& last = "") {
  std::string s = first;
  for (int i = 0; i < times; ++i) s += each;
  return s + last;
}

// Every pass (parsing, binding, running, freeing the tree) walks an expression recursively,
// so a long one must not make a deep tree: a run of operators of one level stays flat, and
// what would still nest too deeply is compile error 14, on a cooperative thread's stack too.
TEST(ScriptLimits, LongExpressionsNeverOverflowTheStack) {
  struct Case {
    std::string source;
    std::string output;  // empty: compile error 14
  };
  const Case cases[] = {
      {Repeat("Print 1", "+1", 59'999), "60000"},
      {Repeat("Print 1", " - 1 + 2", 20'000), "20001"},
      {Repeat("Print 2", " * 1 + 0 * 5", 20'000), "2"},
      {Repeat("Print \"\"", " & \"x\"", 8'000) + "\nPrint 1", "1"},
      {Repeat("Print 1 = 1", " And True", 30'000), "True"},
      {Repeat("Print False", " Or False", 30'000, " Or True"), "True"},
      {Repeat("Dim s As String = \"a\"\nPrint Len(s", " & s", 20'000, ")"), "20001"},
      {Repeat("Print \"x\"", ".Trim", 5'000), ""},
      {Repeat("Dim a(0) As Integer\nPrint a(0)", "(0)", 5'000), ""},
      {Repeat("Print ", "-", 5'000, "1"), ""},
      {Repeat("Print ", "Abs(", 5'000, "1") + std::string(5'000, ')'), ""},
      {Repeat("Print ", "(1 + ", 5'000, "1") + std::string(5'000, ')'), ""},
      {Repeat("Print 2", " ^ 2", 5'000), ""},
      {Repeat("", "If True Then ", 5'000, "Print 1"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.substr(0, 60));
    for (bool onThread : {false, true}) {
      Recorder r;
      auto run = [&] { r = Recorder::Run(c.source); };
      if (onThread) {
        OnThreadStack(run);
      } else {
        run();
      }
      if (c.output.empty()) {
        ASSERT_EQ(r.compileErrors.size(), 1u);
        EXPECT_EQ(r.compileErrors[0].second, 14);
      } else {
        EXPECT_TRUE(r.compileErrors.empty());
        ASSERT_EQ(r.result, pf::Script::Result::Ok) << r.runtimeMessage;
        EXPECT_EQ(r.output.back(), c.output);
      }
    }
  }
}

// Calls nested as deep as allowed, each inside expressions and blocks nested as deep as
// allowed, end in a run-time error before they reach the end of a thread's stack.
TEST(ScriptLimits, DeepCallsInDeepExpressionsFitAThreadsStack) {
  std::string body = Repeat("", "If n >= 0 Then\n", 20) + "Return " +
                     Repeat("", "-Abs(", 35, "Deep(n + 1)") + std::string(35, ')') + "\n" +
                     Repeat("", "End If\n", 20);
  std::string source = "Function Deep(n As Integer) As Integer\n" + body +
                       "End Function\nPrint \"go\"\nPrint Deep(0)\n";
  Recorder r;
  OnThreadStack([&] { r = Recorder::Run(source); });
  EXPECT_TRUE(r.compileErrors.empty());
  EXPECT_EQ(r.result, pf::Script::Result::RuntimeError);
  EXPECT_EQ(r.runtimeKind, Kind::Recursion);
  EXPECT_EQ(r.output, std::vector<std::string>{"go"});
}

// The engine's own callbacks, overridden the way the script hosts do it.
class EchoHost : public pf::Script {
 public:
  std::string inURL = "http://in/";
  std::string result;
  std::vector<std::string> prompts;

 protected:
  std::string Event_Input(const std::string& prompt) override {
    prompts.push_back(prompt);
    return prompt == "GetURL" ? inURL : std::string();
  }
  void Event_Print(const std::string& text) override { result = text; }
};

TEST(ScriptHostEvents, InputAnswersAndTheLastPrintWins) {
  EchoHost host;
  host.Source =
      "Dim u As String = Input(\"GetURL\")\n"
      "Print u\n"
      "Print u & \"x\" & Input(\"geturl\") & Input()\n";
  EXPECT_EQ(host.Run(), pf::Script::Result::Ok);
  EXPECT_EQ(host.result, "http://in/x");
  EXPECT_EQ(host.prompts, (std::vector<std::string>{"GetURL", "geturl", ""}));
}

// Two runs on two fibers, switching inside every Print: neither sees the other's state.
TEST(ScriptInterleaving, RunsOnTwoFibersKeepTheirOwnState) {
  namespace ctx = boost::context;
  const std::string source =
      "Dim total As Integer\n"
      "Dim name As String = Input(\"who\")\n"
      "For i As Integer = 1 To 5\n"
      "  total = total + i\n"
      "  Print name & total\n"
      "Next\n";
  std::vector<std::string> outA, outB;
  auto makeRun = [&](const std::string& who, std::vector<std::string>& out) {
    return [&, who](ctx::fiber&& caller) {
      ctx::fiber self = std::move(caller);
      pf::Script script;
      script.Source = source;
      script.Input = [who](const std::string&) { return who; };
      script.Print = [&](const std::string& text) {
        out.push_back(text);
        self = std::move(self).resume();  // back to the scheduler mid-run
      };
      EXPECT_EQ(script.Run(), pf::Script::Result::Ok);
      return self;
    };
  };
  ctx::fiber a(makeRun("a", outA));
  ctx::fiber b(makeRun("b", outB));
  while (a || b) {
    if (a) a = std::move(a).resume();
    if (b) b = std::move(b).resume();
  }
  EXPECT_EQ(outA, (std::vector<std::string>{"a1", "a3", "a6", "a10", "a15"}));
  EXPECT_EQ(outB, (std::vector<std::string>{"b1", "b3", "b6", "b10", "b15"}));
}

}  // namespace
