#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace myglobal {

// The built-in header set "デフォルト" (a HeaderSetRecord: 17 fields joined by Chr(1)).
extern const std::string_view kDefaultHeaderSet;

// The sets of a "CustomHeader" file's bytes: lines end at CR, LF or CR LF; every Chr(2)
// becomes CR LF; empty lines are skipped; the other lines are taken unchecked, in order.
// Gives the default set alone when no line was taken.
std::vector<std::string> MG_CustomHeaderParse(std::string_view fileBytes);

// Empties `list`, then fills it from "CustomHeader" in the preference folder, creating the
// folder and an empty file when missing. A locked folder shows the start-up error and asks
// the application to quit; any other failure ends the reading with the sets read so far.
// The default set is appended when nothing was read. Never writes the file's content.
void MG_CustomHeaderRead(std::vector<std::string>& list);

// The eight request header slots of one set: slot k < 7 is header line k + 1 (field 3 + 2k,
// flag field 2 + 2k), slot 7 the extra text (fields 17 and 16).
struct HeaderSlots {
  std::array<std::string, 8> header;
  std::array<int, 8> use{};
};

// Copies set `select` of `sets` into `slots` (a flag is the number its field starts with,
// 0 when none) when 0 <= select <= the last index; otherwise leaves `slots` as it is.
void MG_CustomHeaderApply(const std::vector<std::string>& sets, int select, HeaderSlots& slots);

// The module's copy of the sets, filled by MG_CustomHeaderSet.
extern std::vector<std::string> p_CustomHeader;

// Reads the sets into p_CustomHeader and copies set `Pref.CustomHeaderSelect` into
// `Pref.CustomHeader` / `Pref.CustomHeaderUse`; failures are ignored; writes no file.
void MG_CustomHeaderSet();

}  // namespace myglobal
