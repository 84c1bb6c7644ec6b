// Runs every program under cases/ and checks it against the directives in its comments:
//   ' expect: TEXT      the next line the script prints
//   ' error: N          this line has compile error number N
//   ' runtime error     the run stops with a run-time error on this line
//   ' input: TEXT       the answer to every Input
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/script/Script.h"

namespace {

namespace fs = std::filesystem;

fs::path CasesDir() {
  const char* root = std::getenv("QUORVIN_SOURCE_DIR");
  return fs::path(root ? root : ".") / "tests/platform/script/cases";
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(CasesDir(), ec))
    if (entry.path().extension() == ".usc") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Expectations {
  std::vector<std::string> output;
  std::vector<std::pair<int, int>> errors;  // line, number
  int runtimeLine = 0;
  std::string input;
};

// Text after marker to the end of the line, without the one blank that follows the colon.
bool Directive(const std::string& line, const std::string& marker, std::string& rest) {
  size_t at = line.find(marker);
  if (at == std::string::npos) return false;
  rest = line.substr(at + marker.size());
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return true;
}

Expectations ReadExpectations(const std::string& source) {
  Expectations e;
  std::istringstream in(source);
  std::string line, rest;
  for (int n = 1; std::getline(in, line); ++n) {
    if (Directive(line, "' expect:", rest)) e.output.push_back(rest);
    if (Directive(line, "' error:", rest)) e.errors.emplace_back(n, std::stoi(rest));
    if (Directive(line, "' runtime error", rest)) e.runtimeLine = n;
    if (Directive(line, "' input:", rest)) e.input = rest;
  }
  return e;
}

class ScriptCase : public testing::TestWithParam<std::string> {};

TEST_P(ScriptCase, PrintsWhatItsCommentsExpect) {
  std::ifstream file(CasesDir() / (GetParam() + ".usc"), std::ios::binary);
  ASSERT_TRUE(file) << "cannot read the case";
  std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Expectations expected = ReadExpectations(source);

  pf::Script script;
  script.Source = source;
  std::vector<std::string> output;
  std::vector<std::pair<int, int>> errors;
  int runtimeLine = 0;
  std::string runtimeMessage;
  script.Input = [&](const std::string&) { return expected.input; };
  script.Print = [&](const std::string& text) { output.push_back(text); };
  script.CompilerError = [&](int32_t line, int32_t number, const std::string& message) {
    errors.emplace_back(line, number);
    EXPECT_FALSE(message.empty());
  };
  script.RuntimeError = [&](int32_t line, const pf::ScriptRuntimeError& error) {
    runtimeLine = line;
    runtimeMessage = error.what();
  };
  pf::Script::Result result = script.Run();

  EXPECT_EQ(output, expected.output);
  EXPECT_EQ(errors, expected.errors);
  EXPECT_EQ(runtimeLine, expected.runtimeLine) << runtimeMessage;
  if (!expected.errors.empty()) {
    EXPECT_EQ(result, pf::Script::Result::CompileError);
  } else if (expected.runtimeLine) {
    EXPECT_EQ(result, pf::Script::Result::RuntimeError);
  } else {
    EXPECT_EQ(result, pf::Script::Result::Ok);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCase, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
