#include "transfer/PartialMark.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>

#include "http/SafeName.h"
#include "http/Url.h"
#include "platform/io/FileCopy.h"
#include "transfer/FileVersion.h"
#include "transfer/SegmentFolder.h"

namespace transfer::PartialMark {

namespace {

// The items this run made or marked where the file system keeps no marks: by path, the URL
// and which entry it was (a file made there since by someone else is another entry).
struct Unmarked {
  std::string source;
  State state;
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

void Remember(const pf::FolderItem& item, const std::string& source, const State& state) {
  const auto stamp = item.ChangeStamp();
  if (!stamp) return;
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  list.items[item.NativePath()] = {source, state, stamp->device, stamp->inode};
}

void Forget(const pf::FolderItem& item) {
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  list.items.erase(item.NativePath());
}

std::optional<State> Remembered(const pf::FolderItem& item, const std::string& source) {
  const auto stamp = item.ChangeStamp();
  if (!stamp) return std::nullopt;
  UnmarkedList& list = List();
  std::lock_guard lock(list.mutex);
  const auto found = list.items.find(item.NativePath());
  if (found == list.items.end() || found->second.source != source ||
      found->second.device != stamp->device || found->second.inode != stamp->inode)
    return std::nullopt;
  return found->second.state;
}

constexpr std::string_view kPlainField = "plain=";
constexpr std::string_view kValidatorField = "validator=";
constexpr std::string_view kRemoteTimeField = "mtime=";
constexpr std::string_view kRemoteSizeField = "size=";

// A text field the sockets may send as a header value. Kept small: a file system holds a few
// kilobytes of attributes a file, and the mark must fit.
bool Fits(std::string_view v) {
  if (v.size() > 512) return false;
  for (const char c : v) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

// A count of bytes, -1 unless the whole field is one.
int64_t Count(std::string_view n) {
  int64_t value = -1;
  const auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
  return ec == std::errc() && p == n.data() + n.size() && value >= 0 ? value : -1;
}

void AddField(std::string& mark, std::string_view name, std::string_view value) {
  mark += '\0';
  mark += name;
  mark += value;
}

std::string Encode(const std::string& source, const State& state) {
  std::string mark = source;
  if (state.plainBytes >= 0) AddField(mark, kPlainField, std::to_string(state.plainBytes));
  if (!state.validator.empty() && Fits(state.validator))
    AddField(mark, kValidatorField, state.validator);
  if (!state.remoteTime.empty() && Fits(state.remoteTime))
    AddField(mark, kRemoteTimeField, state.remoteTime);
  if (state.remoteSize >= 0) AddField(mark, kRemoteSizeField, std::to_string(state.remoteSize));
  return mark;
}

// The state of a mark that names `source`; fields this version does not know are skipped.
std::optional<State> Decode(std::string_view mark, const std::string& source) {
  const std::size_t end = mark.find('\0');
  if (mark.substr(0, end) != source) return std::nullopt;
  State state;
  for (std::size_t at = end; at != std::string_view::npos;) {
    const std::size_t next = mark.find('\0', at + 1);
    const std::string_view field =
        mark.substr(at + 1, next == mark.npos ? mark.npos : next - at - 1);
    at = next;
    // Read with the checks of the write: a field that would not have been written is none.
    if (field.starts_with(kValidatorField)) {
      const std::string_view v = field.substr(kValidatorField.size());
      state.validator = Fits(v) ? std::string(v) : "";
    } else if (field.starts_with(kRemoteTimeField)) {
      const std::string_view v = field.substr(kRemoteTimeField.size());
      state.remoteTime = Fits(v) ? std::string(v) : "";
    } else if (field.starts_with(kRemoteSizeField)) {
      state.remoteSize = Count(field.substr(kRemoteSizeField.size()));
    } else if (field.starts_with(kPlainField)) {
      // A field that cannot be read vouches for no byte.
      state.plainBytes = std::max<int64_t>(Count(field.substr(kPlainField.size())), 0);
    }
  }
  return state;
}

// The mark of `item`, or this run's list where the file system keeps none.
std::optional<State> MarkedFor(const pf::FolderItem& item, const std::string& source) {
  const std::optional<std::string> mark = item.ExtendedAttribute(kAttribute);
  if (mark) return Decode(*mark, source);
  if (item.LastErrorCode() != ENOTSUP) return std::nullopt;
  return Remembered(item, source);
}

bool Mark(const pf::FolderItem& item, const std::string& source, const State& state = {}) {
  if (item.SetExtendedAttribute(kAttribute, Encode(source, state))) {
    Forget(item);
    return true;
  }
  if (item.LastErrorCode() == ENOTSUP) Remember(item, source, state);
  return false;
}

}  // namespace

bool Set(const pf::FolderItem& file, const std::string& url, const State& state) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink()) return false;
  return Mark(file, source, state);
}

std::string Value(const std::string& url, const State& state) {
  const std::string source = http::RemoveUserInfo(url);
  return source.empty() ? std::string() : Encode(source, state);
}

void Clear(const pf::FolderItem& file) {
  if (file.IsNil() || file.IsLink()) return;
  file.RemoveExtendedAttribute(kAttribute);
  Forget(file);
}

std::optional<State> Read(const pf::FolderItem& file, const std::string& url) {
  const std::string source = http::RemoveUserInfo(url);
  if (file.IsNil() || source.empty() || file.IsLink() || !file.Exists() || file.Directory())
    return std::nullopt;
  return MarkedFor(file, source);
}

bool Owns(const pf::FolderItem& file, const std::string& url) {
  return Read(file, url).has_value();
}

int64_t ResumableLength(const pf::FolderItem& file, const State& state, int64_t serverLength) {
  int64_t length = std::max<int64_t>(file.Length(), 0);
  if (state.plainBytes >= 0) length = std::min(length, state.plainBytes);
  return serverLength >= 0 && length > serverLength ? 0 : length;
}

bool ClaimFolder(const pf::FolderItem& folder, const std::string& url,
                 const std::string& validator) {
  const std::string source = http::RemoveUserInfo(url);
  if (folder.IsNil() || source.empty() || folder.IsLink()) return false;
  const State state{.validator = validator};
  if (folder.Exists()) {
    if (!folder.Directory()) return false;
    const std::optional<State> mark = MarkedFor(folder, source);
    if (!mark) return false;
    if (validator.empty() || mark->validator.empty() ||
        FileVersion::SameText(mark->validator, validator))
      return true;
    DropSegments(folder, {true, true, true, true, true});
    if (folder.Exists()) {
      (void)Mark(folder, source, state);
      return true;
    }
  }
  // Made with its mark before it has its name: a kill at any moment leaves no folder of the
  // URL's own that a restart takes for someone else's.
  if (pf::io::CreateMarkedFolder(folder.NativePath(), std::string(kAttribute),
                                 Encode(source, state)) != 0)
    return false;
  (void)Mark(folder, source, state);  // this run's list, where no attributes are kept
  return true;
}

Numbered NumberedName(const pf::FolderItem& folder, const std::string& name,
                      const std::string& url) {
  if (folder.IsNil()) return {};
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = http::NumberedComponent(name, n);
    const pf::FolderItem item = candidate.empty() ? pf::FolderItem() : folder.Child(candidate);
    if (item.IsNil()) continue;
    if (!item.Exists()) return {candidate, false};
    if (Owns(item, url)) return {candidate, true};
  }
  return {};
}

}  // namespace transfer::PartialMark
