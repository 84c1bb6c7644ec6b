#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Date.h"

namespace transfer {

// The file name of a URL's last path field: with `guess` a name hidden in the query
// ("dl.php?file=abc.zip" gives "abc.zip") and the forbidden characters turned into blanks;
// without it the field unchanged. Shared by the probe, the single and the curl transfers.
std::string MP_FileNameGuess(std::string_view name, bool guess);
// The same with `myglobal::Pref.GuessFileName` = 1 as the switch.
std::string MP_FileNameGuess(std::string_view name);

// The name a transfer saves under for a request path (query included): the guess of its last
// "/"-field, "index.html" for a path ending in "/", made one safe path component. "" when
// nothing usable is left.
std::string NameFromPath(std::string_view path);

// The filename= of a Content-Disposition value (quotes removed, cut before ";", trimmed), as
// a safe path component that is no hidden file's name (http::SafeServerName); "" when there is
// none.
std::string NameFromContentDisposition(std::string_view value);

// The Last-Modified date of an answer head, nullopt when it has none.
std::optional<pf::Date> MP_GMT(std::string_view head);

}  // namespace transfer
