#pragma once

#include <array>
#include <functional>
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
// the application to quit (the list then holds the default set alone); any other failure
// ends the reading with the sets read so far. The default set is appended when nothing was
// read. Never writes the file's content.
void MG_CustomHeaderRead(std::vector<std::string>& list);

// The file of the header sets in the preference folder.
inline constexpr std::string_view kCustomHeaderFileName = "CustomHeader";

// S_ErrorText.Error_Startup's built-in text.
inline constexpr std::string_view kStartupErrorText =
    "Media are locked. Since initial setting cannot be made, it cannot start.";

// What a reader does when the preference folder is locked. The application installs one
// that shows its S_ErrorText.Error_Startup and requests the quit; the default shows
// kStartupErrorText through pf::MsgBox. Returns the handler it replaces.
using LockedFolderHandler = std::function<void()>;
LockedFolderHandler SetLockedFolderHandler(LockedFolderHandler handler);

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
