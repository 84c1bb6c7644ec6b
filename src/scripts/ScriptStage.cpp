/*
 * Cuts a script text into stages at a fixed separator and reads single stages out of a table row
 * with a checked column number.
 */
#include "scripts/ScriptStage.h"

#include <stdexcept>

namespace ScriptStage {

std::vector<std::string> Cut(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at = text.find(kSeparator); at != std::string_view::npos;
       at = text.find(kSeparator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    // Skips the nine bytes of the separator: "a//-Split-b" is found at 1 and goes on at 10.
    start = at + kSeparator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

const std::string& Column(const std::vector<std::string>& row, int k) {
  // Static, so that the returned reference outlives the call.
  static const std::string kEmpty;
  if (k < 0 || k > kMaxStages) throw std::out_of_range("no stage column " + std::to_string(k));
  if (k == 0 || static_cast<size_t>(k) >= row.size()) return kEmpty;
  return row[static_cast<size_t>(k)];
}

}  // namespace ScriptStage
