#pragma once

#include <string>
#include <string_view>
#include <vector>

// The stages of a URL-translation script: the parts of its text cut at "//-Split-".
namespace ScriptStage {

inline constexpr std::string_view kSeparator = "//-Split-";
inline constexpr int kMaxStages = 10;

// Every part, counted from the start, letter case of the separator counting; empty parts
// are stages too, and an empty text is one empty stage. May give more than kMaxStages.
std::vector<std::string> Cut(std::string_view text);

// Column k of a stage-table row: stage k for 1 to 10, "" for a column the row lacks. Column
// 0 holds the file name, which is no script: it gives "" too. Beyond 10 std::out_of_range.
const std::string& Column(const std::vector<std::string>& row, int k);

}  // namespace ScriptStage
