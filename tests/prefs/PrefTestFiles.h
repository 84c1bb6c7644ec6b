#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "prefs/LineText.h"

namespace prefs_test {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A settings file as earlier versions wrote it: CR line ends, every Int32 line holding
// its own line number (negated on multiples of 7), line 100 holding -1.
inline std::string LegacyPrefFile() {
  return ReadBytes(std::string(QUORVIN_TEST_DATA) + "/legacy.pref");
}

// Lines as every reader of the system takes them.
inline std::vector<std::string> Lines(const std::string& text) {
  return prefs::SplitLines(text);
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace prefs_test
