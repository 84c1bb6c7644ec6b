/*
 * Checks how a script reaches the fields and methods of a host object through a ScriptContext.
 * TestContext binds its members by name, RunScript runs a source against it and gathers the
 * printed texts and error lines, and the tests compare these with what the host object holds
 * afterwards. The context belongs to the test and outlives the run, so changes made by one script
 * are there for the next one on the same context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/script/Script.h"
#include "platform/script/ScriptContext.h"

namespace {

using pf::ScriptArray;
using pf::ScriptArrayRef;
using pf::ScriptType;
using pf::ScriptValue;
using pf::ValueType;

// A small stand-in for the URL-translation context: fields bound by name and a few methods,
// including a two-form method as the cookie accessors have.
class TestContext : public pf::ScriptContext {
 public:
  std::string S_OriginalURL = "http://host/dir/page.html";
  std::string S_Comment;
  int32_t S_SplitNo = 0;
  bool S_SourceGetCheck = false;
  ScriptArrayRef S_WindowCookie = ScriptArray::FromStrings({"c0", "c1"});
  // Carries an encoding along with its text, which MS_IsShiftJIS lets a script ask for.
  ScriptValue S_Source = ScriptValue(std::string("page"), pf::TextEncoding::ShiftJIS);
  std::vector<std::string> logged;

  // The bindings keep the addresses of this object's own fields and some methods capture this, so
  // a context must not be copied or moved once it is built.
  TestContext() {
    BindString("S_OriginalURL", &S_OriginalURL);
    BindString("S_Comment", &S_Comment);
    BindInt32("S_SplitNo", &S_SplitNo);
    BindBoolean("S_SourceGetCheck", &S_SourceGetCheck);
    BindArray("S_WindowCookie", ValueType::String, &S_WindowCookie);
    BindValue("S_Source", ScriptType::Of(ValueType::String), &S_Source);
    // Only a getter is given, so scripts can read the property but assigning to it is a compile
    // error.
    AddProperty("S_Version", ScriptType::Of(ValueType::Integer),
                [] { return ScriptValue(int32_t{3}); });
    const ScriptType text = ScriptType::Of(ValueType::String);
    const ScriptType int32 = ScriptType::Of(ValueType::Integer);
    // The reading form. A negative index is an error and is caught before the cast to an unsigned
    // type; one past the end gives an empty text, so with two cookies index 5 yields "".
    AddMethod("MS_WindowCookie", {int32}, text, [this](const std::vector<ScriptValue>& a) {
      int64_t i = a[0].AsInt64();
      if (i < 0) throw pf::ScriptRuntimeError(pf::ScriptRuntimeError::Kind::OutOfRange, "index");
      if (i > S_WindowCookie->Ubound()) return ScriptValue(std::string());
      return S_WindowCookie->items[static_cast<size_t>(i)];
    });
    // The writing form has the same name and is told apart by its two arguments. Having no result
    // type, it serves as a statement, and also as the target of an assignment, whose right side
    // becomes the last argument.
    AddMethod("MS_WindowCookie", {int32, text}, std::nullopt,
              [this](const std::vector<ScriptValue>& a) {
                S_WindowCookie->items.at(static_cast<size_t>(a[0].AsInt64())) = a[1];
                return ScriptValue();
              });
    // Counts separators starting from 1, so a text without any is one field. "a,b,,d" holds three
    // commas and gives 4, the empty field included.
    AddMethod("MS_CountFieldsB", {text, text}, int32, [](const std::vector<ScriptValue>& a) {
      int32_t n = 1;
      for (size_t at = a[0].Text().find(a[1].Text()); at != std::string::npos;
           at = a[0].Text().find(a[1].Text(), at + a[1].Text().size()))
        ++n;
      return ScriptValue(n);
    });
    AddMethod("MS_DebugLog", {text}, std::nullopt, [this](const std::vector<ScriptValue>& a) {
      logged.emplace_back(a[0].Text());
      return ScriptValue();
    });
    AddMethod("MS_IsShiftJIS", {text}, ScriptType::Of(ValueType::Boolean),
              [](const std::vector<ScriptValue>& a) {
                return ScriptValue(a[0].Encoding() == pf::TextEncoding::ShiftJIS);
              });
  }
};

struct Outcome {
  pf::Script::Result result;
  std::vector<std::string> output;
  // Holds lines of compile errors and of run-time errors alike; result tells which kind they are.
  std::vector<int> errorLines;
};

Outcome RunScript(const std::string& source, pf::ScriptContext* context) {
  Outcome o{};
  pf::Script script;
  script.Source = source;
  // May be null, in which case the script runs without any host names.
  script.Context = context;
  script.Print = [&](const std::string& t) { o.output.push_back(t); };
  script.CompilerError = [&](int32_t line, int32_t, const std::string&) {
    o.errorLines.push_back(line);
  };
  script.RuntimeError = [&](int32_t line, const pf::ScriptRuntimeError&) {
    o.errorLines.push_back(line);
  };
  o.result = script.Run();
  return o;
}

TEST(ScriptContext, PropertiesReadAndWriteTheHostFields) {
  TestContext c;
  // Names are matched without regard to case. Split at "/", the address gives "http:", "" and
  // "host", so field 3 is "host"; 2.9 is cut to 2 on its way into the integer field. In the fourth
  // line the first = assigns and the second compares, which stores True.
  Outcome o = RunScript(
      "Print s_originalurl\n"
      "S_Comment = \"from \" & NthField(S_OriginalURL, \"/\", 3)\n"
      "S_SplitNo = 2.9\n"
      "S_SourceGetCheck = S_SplitNo = 2\n"
      "Print S_Version + 1\n",
      &c);
  EXPECT_EQ(o.result, pf::Script::Result::Ok);
  EXPECT_EQ(o.output, (std::vector<std::string>{"http://host/dir/page.html", "4"}));
  EXPECT_EQ(c.S_Comment, "from host");
  EXPECT_EQ(c.S_SplitNo, 2);
  EXPECT_TRUE(c.S_SourceGetCheck);
}

TEST(ScriptContext, ArraysAreSharedWithTheHost) {
  TestContext c;
  // Assigning an array shares it instead of copying: jar is the host's own array, so removing
  // element 1 from "first", "c1", "c2" leaves "first", "c2" on both sides and an upper bound of 1.
  Outcome o = RunScript(
      "S_WindowCookie.Append \"c2\"\n"
      "S_WindowCookie(0) = \"first\"\n"
      "Dim jar() As String = S_WindowCookie\n"
      "jar.Remove 1\n"
      "Print Join(S_WindowCookie, \",\") & \" \" & Ubound(S_WindowCookie)\n",
      &c);
  EXPECT_EQ(o.output, std::vector<std::string>{"first,c2 1"});
  EXPECT_EQ(c.S_WindowCookie->Strings(), (std::vector<std::string>{"first", "c2"}));

  // Assigning to the property makes the host field refer to the script's array, which must live on
  // after the run has ended.
  RunScript("Dim fresh(-1) As String\nfresh.Append \"new\"\nS_WindowCookie = fresh\n", &c);
  EXPECT_EQ(c.S_WindowCookie->Strings(), std::vector<std::string>{"new"});
  // An upper bound of -1 is how an empty array is written.
  RunScript("Redim S_WindowCookie(-1)\n", &c);
  EXPECT_EQ(c.S_WindowCookie->Ubound(), -1);
}

TEST(ScriptContext, MethodsTakeTypedArgumentsAndOverloadByCount) {
  TestContext c;
  // Both forms of MS_WindowCookie are used, the writing one as a statement and as an assignment.
  // The last line shows that joining an empty text keeps the encoding of S_Source, while a plain
  // literal does not have it.
  Outcome o = RunScript(
      "Print MS_WindowCookie(1) & \"|\" & MS_WindowCookie(5) & \"|\"\n"
      "MS_WindowCookie 0, \"set\"\n"
      "MS_WindowCookie(1) = \"assigned\"\n"
      "Print ms_countfieldsb(\"a,b,,d\", \",\")\n"
      "MS_DebugLog \"note \" & 1\n"
      "Print MS_IsShiftJIS(S_Source) & \" \" & MS_IsShiftJIS(S_Source & \"\") & \" \" & "
      "MS_IsShiftJIS(\"x\")\n",
      &c);
  EXPECT_EQ(o.result, pf::Script::Result::Ok);
  EXPECT_EQ(o.output, (std::vector<std::string>{"c1||", "4", "True True False"}));
  EXPECT_EQ(c.S_WindowCookie->Strings(), (std::vector<std::string>{"set", "assigned"}));
  EXPECT_EQ(c.logged, std::vector<std::string>{"note 1"});
}

TEST(ScriptContext, MemberErrorsStopTheRunOnTheirLine) {
  TestContext c;
  // An error thrown by a host method stops the script on the calling line: "a" stays printed and
  // "b" is never reached.
  Outcome thrown = RunScript("Print \"a\"\nPrint MS_WindowCookie(-1)\nPrint \"b\"\n", &c);
  EXPECT_EQ(thrown.result, pf::Script::Result::RuntimeError);
  EXPECT_EQ(thrown.output, std::vector<std::string>{"a"});
  EXPECT_EQ(thrown.errorLines, std::vector<int>{2});

  // A text is not converted to a number for an integer field, even if it looks like one, and this
  // shows only when the line runs.
  Outcome typed = RunScript("Print \"a\"\nS_SplitNo = \"2\"\n", &c);
  EXPECT_EQ(typed.result, pf::Script::Result::RuntimeError);
  EXPECT_EQ(typed.errorLines, std::vector<int>{2});

  // One compile error per line: writing a read-only property, a count of arguments that no form
  // takes, using the result of a method that has none, and declaring a Sub under a name the
  // context already uses. The compiler goes on after each, so all four are reported.
  Outcome compile = RunScript(
      "S_Version = 4\n"
      "Print MS_WindowCookie(1, 2, 3)\n"
      "Dim x As String = MS_DebugLog(\"y\")\n"
      "Sub S_Comment()\nEnd Sub\n",
      &c);
  EXPECT_EQ(compile.result, pf::Script::Result::CompileError);
  EXPECT_EQ(compile.errorLines, (std::vector<int>{1, 2, 3, 4}));
}

TEST(ScriptContext, WithoutAContextItsNamesAreUnknown) {
  const char* source =
      "Print \"runs only with a context\"\n"
      "S_Comment = \"x\"\n"
      "Print S_OriginalURL\n"
      "MS_DebugLog \"x\"\n";
  Outcome none = RunScript(source, nullptr);
  EXPECT_EQ(none.result, pf::Script::Result::CompileError);
  EXPECT_TRUE(none.output.empty());
  EXPECT_EQ(none.errorLines, (std::vector<int>{2, 3, 4}));

  TestContext c;
  Outcome with = RunScript(source, &c);
  EXPECT_EQ(with.result, pf::Script::Result::Ok);
  EXPECT_EQ(with.output.size(), 2u);
}

}  // namespace
