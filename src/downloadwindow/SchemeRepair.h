#pragma once

#include <string>
#include <string_view>

// Mends a mangled "http://" at the start of a URL ("ttp://", "h??p://", "hxxp://" and any
// other four letters before "://"). "ttps://" becomes "https://", never plain http; texts
// beginning "https://", "ftp://" or "mms://" are left alone, as is text that no rule fits.
std::string RepairScheme(std::string_view text);
