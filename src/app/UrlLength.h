#pragma once

#include <cstddef>
#include <string_view>

namespace myglobal {

// The longest URL a queue takes, in bytes (64 KiB): browsers and servers stop near it, and a
// longer one only costs memory and repainting.
inline constexpr std::size_t kMaxUrlBytes = 64 * 1024;

// True, with one error-log line naming `where` and the URL's beginning, when `url` is longer
// than kMaxUrlBytes; the user is told too (IntakeRefusals).
bool MG_UrlTooLong(std::string_view url, std::string_view where);

}  // namespace myglobal
