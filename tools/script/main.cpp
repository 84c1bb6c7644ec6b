// quorvin-script FILE [ANSWER]: runs a script without a context, for script writers and tests.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/script/Script.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: quorvin-script FILE [ANSWER]\n";
    return 2;
  }
  std::string answer = argc > 2 ? argv[2] : "";

  pf::Script script;
  std::error_code ec;
  std::ifstream in(argv[1], std::ios::binary);
  if (!std::filesystem::is_regular_file(argv[1], ec) || !in) {
    std::cerr << "quorvin-script: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    std::cerr << "quorvin-script: cannot read " << argv[1] << "\n";
    return 2;
  }
  script.Source = std::move(text).str();
  script.Input = [&answer](const std::string&) { return answer; };
  script.Print = [](const std::string& text) { std::cout << text << '\n'; };
  script.CompilerError = [](int32_t line, int32_t number, const std::string& message) {
    std::cerr << "line " << line << ": error " << number << ": " << message << '\n';
  };
  script.RuntimeError = [](int32_t line, const pf::ScriptRuntimeError& error) {
    std::cout.flush();
    std::cerr << "line " << line << ": runtime error: " << error.what() << '\n';
  };
  switch (script.Run()) {
    case pf::Script::Result::Ok:
      return 0;
    case pf::Script::Result::RuntimeError:
      return 1;
    case pf::Script::Result::CompileError:
      return 2;
  }
  return 0;
}
