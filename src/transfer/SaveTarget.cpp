#include "transfer/SaveTarget.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "http/SafeName.h"
#include "platform/io/WritableRoom.h"
#include "transfer/FileNameGuess.h"
#include "transfer/PartialMark.h"

namespace transfer {

namespace {

enum class Entry { None, EmptyFile, File, Other };

// lstat: a link is an entry of its own, whatever it points to.
Entry Look(const pf::FolderItem& item) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(item.NativePath(), ec);
  if (status.type() == fs::file_type::not_found) return Entry::None;
  if (ec || status.type() != fs::file_type::regular) return Entry::Other;
  return fs::file_size(item.NativePath(), ec) == 0 && !ec ? Entry::EmptyFile : Entry::File;
}

SaveTarget Refused(const std::string& name, DownloadErrorCode code) {
  return {SaveTarget::Step::Refuse, name, code};
}

// A numbered name beside the taken one; this URL's own partial file under one goes on.
SaveTarget Numbered(const pf::FolderItem& folder, const std::string& name, const std::string& url) {
  const PartialMark::Numbered numbered = PartialMark::NumberedName(folder, name, url);
  if (numbered.name.empty()) return Refused(name, DownloadErrorCode::SameFile);
  return {numbered.own ? SaveTarget::Step::Continue : SaveTarget::Step::Create, numbered.name};
}

}  // namespace

std::string RequestedName(std::string_view saveName, std::string_view requestPath,
                          bool serverChosen) {
  if (!saveName.empty()) return http::SafePathComponent(saveName);
  std::string name = NameFromPath(requestPath.substr(0, requestPath.find('#')));
  return serverChosen ? http::SafeServerName(name) : name;
}

SaveTarget DecideSaveTarget(const pf::FolderItem& folder, const std::string& name, int policy,
                            const std::string& url, bool ownPartial, double serverLength) {
  if (folder.IsNil() || name.empty()) return Refused(name, DownloadErrorCode::NoFile);
  const pf::FolderItem item = folder.Child(name);
  if (item.IsNil()) return Refused(name, DownloadErrorCode::NoFile);
  const Entry entry = Look(item);
  if (entry == Entry::None) return {SaveTarget::Step::Create, name};
  const bool regular = entry != Entry::Other;
  if (regular && (ownPartial || (policy != 2 && PartialMark::Owns(item, url))))
    return {SaveTarget::Step::Continue, name};
  switch (policy) {
    case 0:
      if (entry == Entry::EmptyFile) return {SaveTarget::Step::Continue, name};
      // A file as long as the server's is taken for the one asked for: fetched before.
      if (regular && serverLength > 0 && static_cast<double>(item.Length()) == serverLength)
        return Refused(name, DownloadErrorCode::SameFile);
      // Someone else's file is never appended to, nor anything else written through.
      return Numbered(folder, name, url);
    case 1:
      return Refused(name, DownloadErrorCode::SameFile);
    case 3:
      return Numbered(folder, name, url);
    default:
      if (!regular) return Refused(name, DownloadErrorCode::NoFile);
      return {SaveTarget::Step::Overwrite, name};
  }
}

bool OverwriteFits(const pf::FolderItem& old, double length) {
  if (length <= 0 || old.IsNil()) return true;
  struct stat st {};
  if (::lstat(old.NativePath().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const std::optional<int64_t> room = pf::WritableRoomAt(old.NativePath());
  if (!room) return true;  // nothing known against it: the write tells
  return static_cast<double>(*room) + static_cast<double>(st.st_blocks) * 512.0 >= length;
}

}  // namespace transfer
