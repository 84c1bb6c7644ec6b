#pragma once

#include <string>
#include <string_view>
#include <vector>

// The one-entry-a-line list files of the preference folder that the preferences window
// reads when it opens and writes on OK ("DownloadFolderList", "ProxyList", "RefererList",
// "FilterPref").
namespace ListFile {

// The file's non-empty lines in file order; none when the file is missing or unreadable.
std::vector<std::string> Read(std::string_view name);

// Replaces the file atomically with one entry a line, CR and LF taken out of each entry; the
// new file is owner-only (0600), whatever the old one was, as proxies and headers hold secrets.
// False when the folder or the file could not be written; the old file is then intact.
bool Write(std::string_view name, const std::vector<std::string>& entries);

}  // namespace ListFile
