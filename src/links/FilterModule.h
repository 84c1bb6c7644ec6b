#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// URL filter sets: the extension, include-word and exclude-word tests of one set of
// "FilterPref" decide whether a URL is kept.
namespace FilterModule {

inline constexpr std::string_view kFilterPrefFileName = "FilterPref";

// One record per non-empty line of "FilterPref", in file order; a set index is an index here.
extern std::vector<std::string> p_FilterSet;

// Reloads p_FilterSet from "FilterPref" in the preference folder. The new list replaces the
// old one in one step once the file is read; a missing, unreadable or non-regular file gives
// an empty list. The failures reported since the last load may be reported again.
void MG_FilterSet();

// url when set `index` keeps it, "" when it drops it; "" for an empty url, url for a negative
// index. A set index beyond the loaded sets keeps url and shows "Error<MG_Filterring>", and a
// pattern the engine rejects counts as no hit and shows the engine's message: each such
// message is shown once per load, not once per URL.
std::string MG_Filtering(std::string_view url, int32_t index);

// True when every ";"-separated part of words occurs in url (ASCII letter case ignored).
// Empty parts add no condition; words made only of empty parts never occur.
bool MP_PickUpURL(std::string_view words, std::string_view url);

// True when the pattern ("¥" standing for the backslash) is found in url, letter case
// ignored. A rejected pattern is false.
bool MP_RegEX(std::string_view url, std::string_view pattern);

}  // namespace FilterModule
