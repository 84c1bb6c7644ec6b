#pragma once

#include <string>
#include <string_view>

// The MD5 text that user scripts and the clipboard watcher use.
namespace myglobal {

// 32 upper-case hexadecimal digits of the MD5 digest of the bytes.
std::string MG_MD5(std::string_view data);
// "0" + digits when the digits are one byte long, else the digits unchanged.
std::string MP_zeroset(std::string_view digits);

}  // namespace myglobal
