#include "app/MD5Text.h"

#include "platform/text/MD5.h"

namespace myglobal {

std::string MP_zeroset(std::string_view digits) {
  if (digits.size() == 1) return "0" + std::string(digits);
  return std::string(digits);
}

std::string MG_MD5(std::string_view data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::string digest = pf::MD5(data);
  std::string text;
  text.reserve(32);
  for (unsigned char byte : digest) {
    // The byte's hexadecimal value without leading zeros, padded to two digits.
    std::string hex;
    if (byte >= 16) hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
    text += MP_zeroset(hex);
  }
  return text;
}

}  // namespace myglobal
