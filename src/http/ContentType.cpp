/*
 * Turns a MIME type into a file extension by a linear search of a constant table, with the empty
 * string as the answer for no match.
 */
#include "http/ContentType.h"

#include <array>
#include <utility>

#include "platform/text/Bytes.h"

namespace myglobal {

namespace {

// After the extension presets of the preferences window.
constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kTypes{{
    {"image/jpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/png", "png"},
    {"image/bmp", "bmp"},
    {"image/tiff", "tif"},
    {"text/html", "html"},
    {"text/plain", "txt"},
    {"application/rtf", "rtf"},
    {"application/pdf", "pdf"},
    {"application/msword", "doc"},
    {"application/zip", "zip"},
    {"application/x-rar-compressed", "rar"},
    {"application/x-tar", "tar"},
    {"application/x-gzip", "gz"},
    {"application/x-lzh", "lzh"},
    {"application/x-stuffit", "sit"},
    {"application/x-apple-diskimage", "dmg"},
    {"audio/mpeg", "mp3"},
    {"audio/x-wav", "wav"},
    {"video/quicktime", "mov"},
    {"video/x-msvideo", "avi"},
    {"video/mpeg", "mpg"},
    {"video/mp4", "mp4"},
}};

}  // namespace

std::string MG_ContentType(std::string_view type) {
  // Each row of the table holds a "/", so text without one cannot match and is not worth
  // lower-casing.
  if (type.find('/') == std::string_view::npos) return std::string();
  std::string lower = pf::Lowercase(type);
  // Only the argument is lowered, so new rows must be written in lower case: "Image/JPEG" becomes
  // "image/jpeg" and gives "jpg". The table's size is spelled out and must grow with it.
  for (const auto& [mime, extension] : kTypes)
    if (lower == mime) return std::string(extension);
  return std::string();
}

}  // namespace myglobal
