#include "http/SafeName.h"

namespace http {

namespace {

constexpr size_t kMaxComponentBytes = 255;  // NAME_MAX of the usual Linux file systems
constexpr size_t kMaxKeptExtension = 16;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Largest cut <= limit that does not split a UTF-8 sequence. A character has at most three
// continuation bytes: a longer run is no UTF-8, and walking back over it could cut the name
// down to nothing (leaving its extension alone, or ".").
size_t CharBoundary(std::string_view s, size_t limit) {
  if (limit >= s.size()) return s.size();
  size_t cut = limit;
  while (cut > 0 && limit - cut < 3 && IsContinuation(static_cast<unsigned char>(s[cut]))) --cut;
  return IsContinuation(static_cast<unsigned char>(s[cut])) ? limit : cut;
}

bool Dropped(unsigned char c) {
  return c <= 0x20 || c == 0x7f || c == '/' || c == ':';
}

}  // namespace

std::string SafePathComponent(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) out += (c < 0x20 || c == 0x7f || c == '/' || c == ':') ? ' ' : c;

  size_t begin = out.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  out = out.substr(begin, out.find_last_not_of(' ') - begin + 1);
  if (out == "." || out == "..") return std::string();

  if (out.size() > kMaxComponentBytes) {
    size_t dot = out.rfind('.');
    std::string extension;
    if (dot != std::string::npos && dot > 0 && out.size() - dot <= kMaxKeptExtension)
      extension = out.substr(dot);
    std::string stem = out.substr(0, out.size() - extension.size());
    stem.resize(CharBoundary(stem, kMaxComponentBytes - extension.size()));
    out = stem + extension;
  }
  return out;
}

std::string SafeServerName(std::string_view name) {
  std::string s(name);
  // The dots that would lead once the blanks in front of them are gone.
  std::size_t i = 0;
  while (i < s.size() && Dropped(static_cast<unsigned char>(s[i]))) ++i;
  for (; i < s.size() && s[i] == '.'; ++i) s[i] = '_';
  return SafePathComponent(s);
}

std::string NumberedComponent(std::string_view name, int n) {
  const size_t dot = name.rfind('.');
  std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const std::string tail =
      std::to_string(n) + std::string(dot == std::string_view::npos ? "" : name.substr(dot));
  if (tail.size() < kMaxComponentBytes && stem.size() + tail.size() > kMaxComponentBytes)
    stem = stem.substr(0, CharBoundary(stem, kMaxComponentBytes - tail.size()));
  return SafePathComponent(std::string(stem) + tail);
}

}  // namespace http
