#include "transfer/PartialMark.h"

#include <cerrno>
#include <optional>

#include "http/SafeName.h"
#include "http/Url.h"

namespace transfer::PartialMark {

bool Set(const pf::FolderItem& file, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink()) return false;
  return file.SetExtendedAttribute(kAttribute, source);
}

void Clear(const pf::FolderItem& file) {
  if (!file.IsNil() && !file.IsLink()) file.RemoveExtendedAttribute(kAttribute);
}

bool Owns(const pf::FolderItem& file, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink() || !file.Exists() || file.Directory())
    return false;
  return file.ExtendedAttribute(kAttribute) == source;
}

bool ClaimFolder(const pf::FolderItem& folder, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (folder.IsNil() || source.empty() || folder.IsLink()) return false;
  if (!folder.Exists()) {
    if (!folder.CreateAsFolder()) return false;
    (void)folder.SetExtendedAttribute(kAttribute, source);
    return true;
  }
  if (!folder.Directory()) return false;
  const std::optional<std::string> mark = folder.ExtendedAttribute(kAttribute);
  if (mark) return *mark == source;
  return folder.LastErrorCode() == ENOTSUP;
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
