#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The command line of quorvin-script.
struct ScriptToolOptions {
  std::string file;    // "-": standard input
  std::string answer;  // the answer to every prompt without an answer of its own
  std::vector<std::pair<std::string, std::string>> answers;  // prompt, text
  // URL-translation mode: the file is cut into stages and one runs with a script context.
  bool translation = false;
  int stage = 1;
  std::string url;
  std::string source;                                     // a file holding the page of a page stage
  std::vector<std::pair<std::string, std::string>> sets;  // S_ property, value
  bool trace = false;
  bool help = false;
  bool version = false;
};

extern const char* const kScriptToolUsage;

// The options, or nullopt with `error` saying what is wrong.
std::optional<ScriptToolOptions> ParseScriptToolOptions(const std::vector<std::string>& args,
                                                        std::string& error);
