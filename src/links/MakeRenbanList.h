#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sequence ranges: a URL holding "[start-end]" (decimal numbers or letters, spaces and tabs
// ignored) becomes one URL per value, every range of it combined, the last one varying
// fastest. These belong to the application's global functions; they live with the link tools
// because the letter sequences and the windows that call them are built here and above.
namespace myglobal {

// A pattern yields at most kRenbanEntryCap URLs, and its URLs take at most kRenbanMemoryCap
// bytes of memory, each counted as its text plus kRenbanEntryCost for what holds it, summed
// over every pass: a pattern past either is refused as a whole before anything is appended,
// with an error-log line and a message to the user. The memory bound is what keeps long URLs,
// and passes over many one-value ranges, from filling the memory or keeping the thread busy
// for minutes; a million URLs of some hundred bytes pass both.
inline constexpr int64_t kRenbanEntryCap = 4'000'000;
inline constexpr int64_t kRenbanMemoryCap = int64_t{1} << 30;
inline constexpr int64_t kRenbanEntryCost = 64;
inline constexpr std::string_view kRenbanTooLargeText =
    "連番の展開結果が400万件またはメモリ1 GiBを超えるため、登録しませんでした: ";

// What a sequence URL would expand to: its URLs and their bytes (the widest's length each),
// nothing of it expanded; both 0 for a pattern that is refused (see MG_MakeRenbanList);
// nullopt for a URL that is not taken as a sequence URL.
struct RenbanSize {
  int64_t urls = 0;
  int64_t bytes = 0;
};
std::optional<RenbanSize> MG_RenbanSize(std::string_view url);

// Expands url into the list (appended after the entries already in it) and answers "" when url
// was taken as a sequence URL, url unchanged when it was not (the list is then untouched).
// Expansion is on when Pref.Renbantenkai = 1, Shift inverting it. Padding mode 0 pads numbers
// with zeros (letters with "a") to the end's width when Pref.RenbanAddZero = 0, 1 always pads,
// any other value never does. A range whose end is below its start appends nothing, answers ""
// and writes one error-log line; so does a pattern past the bounds above, which also tells
// the user.
std::string MG_MakeRenbanList(std::string_view url, std::vector<std::string>& list,
                              int32_t paddingMode);

// One pass over the whole list: every entry holding "[" and "]" is replaced by the entries of
// its first bracket pair, appended at the end (every pair counts as a range here).
void MP_MakeRenbanList(std::vector<std::string>& list, bool pad);

}  // namespace myglobal
