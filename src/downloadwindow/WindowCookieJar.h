#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A download window's cookie jar: entries of the form URL, Chr(1), Set-Cookie value.
namespace WindowCookieJar {

inline constexpr size_t kMergedLimit = 31;  // after a merge
inline constexpr size_t kSavedLimit = 21;   // after "Save Cookie"

// The parts two entries are compared by (letter case is ignored in every comparison).
std::string Url(std::string_view entry);
std::string CookieText(std::string_view entry);
std::string Host(std::string_view entry);
std::string Name(std::string_view entry);
std::string Path(std::string_view entry);
std::string Domain(std::string_view entry);

// Merges one received cookie: it replaces the first entry of the same host and name that
// came with the same URL or has the same path and domain, else it is appended; entries
// equal but for letter case become one. A jar over the limit drops its oldest entries, so
// the new cookie is always kept.
void Merge(std::vector<std::string>& jar, const std::string& entry);

}  // namespace WindowCookieJar
