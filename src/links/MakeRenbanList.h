#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Sequence ranges: a URL holding "[start-end]" (decimal numbers or letters, spaces and tabs
// ignored) becomes one URL per value, every range of it combined, the last one varying
// fastest. These belong to the application's global functions; they live with the link tools
// because the letter sequences and the windows that call them are built here and above.
namespace myglobal {

// No pattern yields more URLs than this: a range, or a combination of ranges, that would is
// refused as a whole, with an error-log line, before anything is appended.
inline constexpr int64_t kRenbanListCap = 100000;

// Expands url into the list (appended after the entries already in it) and answers "" when url
// was taken as a sequence URL, url unchanged when it was not (the list is then untouched).
// Expansion is on when Pref.Renbantenkai = 1, Shift inverting it. Padding mode 0 pads numbers
// with zeros (letters with "a") to the end's width when Pref.RenbanAddZero = 0, 1 always pads,
// any other value never does. A range whose end is below its start, a pattern of more than
// kRenbanListCap URLs, or one whose passes would go through more than 64 MiB of URL text,
// appends nothing, answers "" and writes one error-log line.
std::string MG_MakeRenbanList(std::string_view url, std::vector<std::string>& list,
                              int32_t paddingMode);

// One pass over the whole list: every entry holding "[" and "]" is replaced by the entries of
// its first bracket pair, appended at the end (every pair counts as a range here).
void MP_MakeRenbanList(std::vector<std::string>& list, bool pad);

}  // namespace myglobal
