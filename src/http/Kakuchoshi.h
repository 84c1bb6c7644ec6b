#pragma once

#include <string>
#include <string_view>

#include "platform/io/FolderItem.h"

namespace Kakuchoshi {

// The extension, without a dot, whose signature the first bytes of `data` carry ("jpg",
// "png", "zip", "html", ...), else "".
std::string MG_Kakuchoshi(std::string_view data);

// The extension rule of the final name. K := `sniffed`, else the extension of the
// Content-Type value; with K empty the name stays. The name has an extension only when a
// "." lies within its last five bytes and is not its last byte. No extension: name + "." + K;
// the same as K (case ignored): unchanged; another one: with `keepExtension` name + "." + K,
// else the extension replaced by K. The caller renames on disk only when the new name is free.
std::string MG_KakuchoshiName(std::string_view name, std::string_view sniffed,
                              std::string_view contentType, bool keepExtension);

// The rule applied to a saved file: K from its first bytes, else from `contentType`. The
// file is renamed in its folder only when the new name is free, never replacing another
// file; answers whether it was renamed (`file` then names the new entry).
bool MG_KakuchoshiFile(pf::FolderItem& file, std::string_view contentType, bool keepExtension);

}  // namespace Kakuchoshi
