#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Date.h"

namespace myglobal {

// Seconds since 1970-01-01 00:00:00 GMT of an HTTP date in the RFC 1123 form
// ("Sun, 06 Nov 1994 08:49:37 GMT"). The text is lower-cased and split at blanks: field 2
// day, 3 month name, 4 year, 5 "hh:mm:ss". Unreadable numbers count as 0, an unknown month
// as January; out-of-range fields roll over as in a calendar ("00 Jan" is 31 Dec). A number
// beyond +-1 000 000 counts as that bound.
int64_t MG_GetGMT_Seconds(std::string_view text);

// A new Date for that moment, shown in the local zone (local = GMT + the zone's offset).
pf::Date MG_GetGMT_Date(std::string_view text);

}  // namespace myglobal
