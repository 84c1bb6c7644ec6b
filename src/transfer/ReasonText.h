#pragma once

#include <string>

namespace transfer {

// "404 Not Found": the status and its standard reason phrase for 400 to 417 and 500 to 505,
// "" for any other value. The reason text of every DownloadError.
std::string ReasonText(int status);

}  // namespace transfer
