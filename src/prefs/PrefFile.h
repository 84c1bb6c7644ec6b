#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prefs/prefa.h"

namespace prefs {

// The settings file in the preference folder: two version lines, then 136 value lines.
inline constexpr std::string_view kPrefFileName = "Quorvin_40.pref";
inline constexpr std::string_view kWriterVersion = "ver4000";
inline constexpr std::string_view kReaderVersion = "ver3000";

enum class PrefVersion {
  Accepted,
  TooNew,  // line 2 asks for a reader newer than 4000: refused with a message
  TooOld,  // line 1 is older than 3000: refused silently
};

// The version rules: the numeric value of the last four bytes of line 2, then of line 1.
PrefVersion CheckPrefVersion(std::string_view line1, std::string_view line2);

// The whole file for `pref`, every line (the last too) ended by kLineEnd. CR and LF are
// dropped from string values so that no later value moves to another line.
std::string ComposePrefFile(const prefa& pref);

// Reads lines 3 to 138 of `lines` (index 2 onwards) into `pref`; a line past the end reads
// as an empty line, lines past 138 are ignored. The version lines are not looked at.
void ReadPrefValues(const std::vector<std::string>& lines, prefa& pref);

}  // namespace prefs
