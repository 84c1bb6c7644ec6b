/*
 * Converts bytes to Base64 and back. Encoding packs three bytes into 24 bits, writes them as four
 * digits, pads the tail, and only then cuts the finished text into lines. Decoding collects six
 * bits per digit and releases a byte whenever eight are ready.
 */
#include "platform/text/Base64.h"

#include <cstdint>

namespace pf {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64MBS(std::string_view data, int lineLength, std::string_view lineBreak) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap on inputs shorter than two bytes. "Man" is
  // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu".
  for (; i + 2 < data.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(data[i]) << 16 | static_cast<uint8_t>(data[i + 1]) << 8 |
                 static_cast<uint8_t>(data[i + 2]);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
            kAlphabet[v & 63]};
  }
  if (i + 1 == data.size()) {
    uint32_t v = static_cast<uint8_t>(data[i]) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == data.size()) {
    uint32_t v = static_cast<uint8_t>(data[i]) << 16 | static_cast<uint8_t>(data[i + 1]) << 8;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  // Past this check the step is at least 1, so the loop below advances.
  if (lineLength <= 0 || lineBreak.empty() || out.size() <= static_cast<size_t>(lineLength))
    return out;
  std::string broken;
  const auto step = static_cast<size_t>(lineLength);
  for (size_t at = 0; at < out.size(); at += step) {
    if (at > 0) broken += lineBreak;
    broken.append(out, at, step);
  }
  return broken;
}

std::string DecodeBase64MBS(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v = Sextet(c);
    if (v < 0) continue;
    // Used bits stay in acc and drift out at the top; bits counts the unused ones. "TQ" gives 12
    // bits: the upper 8 are "M", the last 4 are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

}  // namespace pf
