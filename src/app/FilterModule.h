#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The URL filter sets, as the application shell uses them.
//
// This is the minimal form until the link tools' own library replaces it by installing its
// implementation: without one no set is loaded, so a set index of 0 or more is a failure.
namespace FilterModule {

struct Implementation {
  std::function<void()> filterSet;
  std::function<std::string(std::string_view text, int32_t index)> filtering;
};
// Returns the implementation it replaces; an empty one restores the minimal form.
Implementation SetImplementation(Implementation implementation);

// (Re)loads the filter sets from "FilterPref" in the preference folder.
void MG_FilterSet();
// The text when set `index` lets it through, "" when the set rejects it. An empty text gives
// ""; a negative index the text unchanged. A failure (an index beyond the loaded sets) shows
// "Error<MG_Filterring>" and gives "".
std::string MG_Filtering(std::string_view text, int32_t index);

}  // namespace FilterModule
