/*
 * Each lookup reads an environment variable or a system source first and falls back to a fixed
 * place. Preferences, ApplicationData and Documents build on UserHome, and Documents also reads a
 * settings file found through Preferences. ResourceFolders lists candidates relative to the
 * executable, from which Resources picks the first that is a folder. Nothing is cached, so a
 * changed environment shows at the next call.
 */
#include "platform/io/StandardFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace pf {

namespace {

// An unset variable and an empty one look the same to the callers, which treat both as missing.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// One value of user-dirs.dirs: a double-quoted path that is absolute or starts with
// "$HOME"; backslash escapes the next character. Empty when the line is not usable.
std::string UserDirValue(const std::string& raw, const std::string& home) {
  size_t i = raw.find_first_not_of(" \t");
  if (i == std::string::npos || raw[i] != '"') return {};
  ++i;
  std::string out;
  if (raw.compare(i, 5, "$HOME") == 0) {
    out = home;
    i += 5;
    // Only a whole "$HOME" counts: "$HOME/Docs" with home /home/u gives /home/u/Docs, while
    // "$HOMES/Docs" is refused.
    if (i < raw.size() && raw[i] != '/' && raw[i] != '"') return {};
  } else if (i >= raw.size() || raw[i] != '/') {
    return {};
  }
  for (; i < raw.size() && raw[i] != '"'; ++i) {
    // Stepping over the backslash here also keeps an escaped quote from ending the value.
    if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

}  // namespace

FolderItem StandardFolder::UserHome() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  // The root stands in when no home is known, so that callers building on this do not start from a
  // nil item.
  return FolderItem(home.empty() ? std::string("/") : home);
}

FolderItem StandardFolder::Preferences() {
  std::string config = Env("XDG_CONFIG_HOME");
  // A relative value is ignored, as it would otherwise depend on the current folder.
  if (!config.empty() && config.front() == '/') return FolderItem(config);
  return UserHome().Child(".config");
}

FolderItem StandardFolder::ApplicationData() {
  std::string data = Env("XDG_DATA_HOME");
  if (!data.empty() && data.front() == '/') return FolderItem(data);
  return UserHome().Child(".local").Child("share");
}

FolderItem StandardFolder::Documents() {
  FolderItem home = UserHome();
  std::ifstream dirs(Preferences().Child("user-dirs.dirs").NativePath());
  std::string line, found;
  while (std::getline(dirs, line)) {
    size_t start = line.find_first_not_of(" \t");
    // 18 is the length of "XDG_DOCUMENTS_DIR="; commented lines start with "#" and so never match.
    if (start == std::string::npos || line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
    std::string value = UserDirValue(line.substr(start + 18), home.NativePath());
    if (!value.empty()) found = value;  // the last valid line wins
  }
  return found.empty() ? home.Child("Documents") : FolderItem(found);
}

FolderItem StandardFolder::ApplicationFolder() {
  std::string exe(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0) return FolderItem();
  // readlink writes no terminating NUL, so its result is the only measure of the path's length.
  exe.resize(static_cast<size_t>(n));
  return FolderItem(exe).Parent();
}

std::vector<FolderItem> StandardFolder::ResourceFolders() {
  // An unset variable adds an empty string here, which the last loop drops; otherwise it would
  // become a nil item in the list.
  std::vector<std::string> paths = {Env("QUORVIN_RESOURCES")};
  const FolderItem app = ApplicationFolder();
  if (!app.IsNil()) {
    // For a program in /usr/bin this names /usr/share/quorvin/resources once the ".." is folded.
    paths.push_back(app.NativePath() + "/../share/quorvin/resources");
    // The build tree's folder is not compiled in: an installed program never looks there.
    std::ifstream marker(app.Child(kSourceTreeMarker).NativePath());
    std::string tree;
    // An empty marker file fails the getline and counts as no marker.
    if (marker && std::getline(marker, tree)) {
      const std::string source = Env("QUORVIN_SOURCE_DIR");
      if (!source.empty()) paths.push_back(source + "/resources");
      paths.push_back(tree);
    }
  }
  std::vector<FolderItem> folders;
  for (const std::string& path : paths)
    if (!path.empty()) folders.emplace_back(path);
  return folders;
}

FolderItem StandardFolder::Resources() {
  for (const FolderItem& folder : ResourceFolders())
    if (folder.Directory()) return folder;
  return FolderItem();
}

FolderItem StandardFolder::Temporary() {
  std::string tmp = Env("TMPDIR");
  // As with the XDG variables, a relative TMPDIR is passed over, here for /tmp.
  return FolderItem(tmp.empty() || tmp.front() != '/' ? std::string("/tmp") : tmp);
}

}  // namespace pf
