#pragma once

#include <cstdint>
#include <string>

// The status texts of failed HTTP answers belong to the link tools' module URLALL; they live
// here, below the transfer objects, so that every DownloadError takes its reason text from
// this one table.
namespace URLALL {

// "404 Not Found": the status and its reason phrase for 400 to 417 and 500 to 505, "" for any
// other value (no range rule: 418 or 506 get no text either).
std::string MG_ErrorCode(int32_t status);

}  // namespace URLALL
