#pragma once

#include <string>
#include <string_view>

namespace myglobal {

// The extension, without a dot, that a MIME type stands for ("image/jpeg" gives "jpg").
// Main type and subtype (split at the first "/") are compared lower-cased with a fixed list;
// anything else, parameters included ("text/html; charset=UTF-8"), gives "".
std::string MG_ContentType(std::string_view type);

}  // namespace myglobal
