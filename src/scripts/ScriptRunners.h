#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Running one referer or download-folder script on a URL. Neither sets a context, and each
// call has its own host, so calls from folder threads and the event loop may interleave.
namespace myglobal {

// The referer that the first referer script named `name` (letter case ignored) prints for
// `url`; "" when no script has that name or it prints nothing.
std::string MG_ScriptReferer(std::string_view url, std::string_view name);

// The folder text that download-folder script `index` (from 0) prints for `url`, every ":"
// made "_"; "" for an empty list, an index outside it, or a script that prints nothing.
std::string MG_ScriptDLFolder(std::string_view url, int32_t index);

}  // namespace myglobal
