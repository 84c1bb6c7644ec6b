#include "transfer/PartialMark.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>

#include "http/SafeName.h"
#include "http/Url.h"

namespace transfer::PartialMark {

namespace {

// The items this run made or marked where the file system keeps no marks: by path, the URL
// and which entry it was (a file made there since by someone else is another entry).
struct Unmarked {
  std::string source;
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct UnmarkedList {
  std::mutex mutex;
  std::map<std::string, Unmarked> items;
};

UnmarkedList& List() {
  static UnmarkedList list;
  return list;
}

void Remember(const pf::FolderItem& item, const std::string& source) {
  const auto stamp = item.ChangeStamp();
  if (!stamp) return;
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  list.items[item.NativePath()] = {source, stamp->device, stamp->inode};
}

void Forget(const pf::FolderItem& item) {
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  list.items.erase(item.NativePath());
}

bool Remembered(const pf::FolderItem& item, const std::string& source) {
  const auto stamp = item.ChangeStamp();
  if (!stamp) return false;
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  const auto found = list.items.find(item.NativePath());
  return found != list.items.end() && found->second.source == source &&
         found->second.device == stamp->device && found->second.inode == stamp->inode;
}

// The mark of `item`, or this run's list where the file system keeps none.
bool MarkedFor(const pf::FolderItem& item, const std::string& source) {
  const std::optional<std::string> mark = item.ExtendedAttribute(kAttribute);
  if (mark) return *mark == source;
  return item.LastErrorCode() == ENOTSUP && Remembered(item, source);
}

bool Mark(const pf::FolderItem& item, const std::string& source) {
  if (item.SetExtendedAttribute(kAttribute, source)) {
    Forget(item);
    return true;
  }
  if (item.LastErrorCode() == ENOTSUP) Remember(item, source);
  return false;
}

}  // namespace

bool Set(const pf::FolderItem& file, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink()) return false;
  return Mark(file, source);
}

void Clear(const pf::FolderItem& file) {
  if (file.IsNil() || file.IsLink()) return;
  file.RemoveExtendedAttribute(kAttribute);
  Forget(file);
}

bool Owns(const pf::FolderItem& file, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink() || !file.Exists() || file.Directory())
    return false;
  return MarkedFor(file, source);
}

bool ClaimFolder(const pf::FolderItem& folder, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (folder.IsNil() || source.empty() || folder.IsLink()) return false;
  if (!folder.Exists()) {
    if (!folder.CreateAsFolder()) return false;
    (void)Mark(folder, source);
    return true;
  }
  return folder.Directory() && MarkedFor(folder, source);
}

Numbered NumberedName(const pf::FolderItem& folder, const std::string& name,
                      const std::string& url) {
  if (folder.IsNil()) return {};
  const std::size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = http::SafePathComponent(base + std::to_string(n) + ext);
    const pf::FolderItem item = candidate.empty() ? pf::FolderItem() : folder.Child(candidate);
    if (item.IsNil()) continue;
    if (!item.Exists()) return {candidate, false};
    if (Owns(item, url)) return {candidate, true};
  }
  return {};
}

}  // namespace transfer::PartialMark
