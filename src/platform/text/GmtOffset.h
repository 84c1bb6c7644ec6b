#pragma once

#include <cstdint>
#include <string_view>

namespace pf {

// The local offset from GMT in seconds (east positive) now, daylight saving time included.
double TimeZoneMBS();

// The offset of the system zone at a moment (seconds since 1970 UTC), so that DST is that of
// the moment; and the same for a named IANA zone ("Asia/Tokyo"), 0 for an unknown name.
int GmtOffsetSeconds(int64_t unixSeconds);
int GmtOffsetSeconds(int64_t unixSeconds, std::string_view ianaZone);

}  // namespace pf
