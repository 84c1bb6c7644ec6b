#include "downloadwindow/ListEndJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/PausePoint.h"
#include "platform/io/UniqueFd.h"

namespace {

constexpr std::string_view kSuffix = ".ended";
constexpr std::string_view kHead = "ended keys 1";
// Record bodies after the head: a version of the list the journal holds for, an ended key,
// an item that came or changed, a batch held for a list being read, and where the arrivals a
// version holds already end. A reader passes over any other record, so a journal of an earlier
// program reads the same.
constexpr std::string_view kListRecord = "l ";
constexpr std::string_view kKeyRecord = "k ";
constexpr std::string_view kItemRecord = "a ";
constexpr std::string_view kChangedRecord = "r ";
constexpr std::string_view kBatchRecord = "b ";
constexpr std::string_view kDoneRecord = "d ";
constexpr std::string_view kHeldRecord = "c ";
constexpr std::string_view kEndRecord = "e ";
constexpr std::string_view kToldRecord = "t ";

using Arrival = ListEndJournal::Arrival;

using Fd = pf::io::UniqueFd;

uint32_t Check(std::string_view body) {
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  return h;
}

std::string Record(std::string_view body) {
  char check[10];
  std::snprintf(check, sizeof check, "\t%08x", Check(body));
  std::string record(body);
  record += check;
  record += '\n';
  return record;
}

// A field of a record on its one line: no line end, and no tab between fields.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    switch (text[++i]) {
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:
        out.push_back(text[i]);
    }
  }
  return out;
}

// The tab-separated fields of a record's body, escapes undone.
std::vector<std::string> Split(std::string_view body) {
  std::vector<std::string> fields;
  while (true) {
    const size_t tab = body.find('\t');
    fields.push_back(Unescaped(body.substr(0, tab)));
    if (tab == std::string_view::npos) return fields;
    body.remove_prefix(tab + 1);
  }
}

std::string ArrivalBody(const Arrival& a) {
  if (a.kind == Arrival::Kind::Item) return std::string(kItemRecord) + Escaped(a.text);
  if (a.kind == Arrival::Kind::Changed) return std::string(kChangedRecord) + Escaped(a.text);
  if (a.kind == Arrival::Kind::Done) return std::string(kDoneRecord) + Escaped(a.id);
  return std::string(kBatchRecord) + (a.translateNow ? "1\t" : "0\t") + Escaped(a.referer) + "\t" +
         Escaped(a.text) + "\t" + Escaped(a.id);
}

std::optional<Arrival> ParseArrival(std::string_view body) {
  Arrival a;
  if (body.starts_with(kItemRecord)) {
    a.text = Unescaped(body.substr(kItemRecord.size()));
    return a;
  }
  if (body.starts_with(kChangedRecord)) {
    a.kind = Arrival::Kind::Changed;
    a.text = Unescaped(body.substr(kChangedRecord.size()));
    return a;
  }
  if (body.starts_with(kDoneRecord)) {
    a.kind = Arrival::Kind::Done;
    a.id = Unescaped(body.substr(kDoneRecord.size()));
    return a;
  }
  if (!body.starts_with(kBatchRecord)) return std::nullopt;
  const std::vector<std::string> fields = Split(body.substr(kBatchRecord.size()));
  if (fields.size() < 3) return std::nullopt;
  a.kind = Arrival::Kind::Batch;
  a.translateNow = fields[0] == "1";
  a.referer = fields[1];
  a.text = fields[2];
  if (fields.size() > 3) a.id = fields[3];
  return a;
}

// The history files of an end, names and where each ended, each list '/'-separated (no file
// name holds one): a record of one file reads as it always did.
std::string EndBody(const ListEndJournal::EndLine& line) {
  std::string names, ats;
  for (const auto& history : line.histories) {
    if (!names.empty() || !ats.empty()) names += '/', ats += '/';
    names += history.file;
    ats += std::to_string(history.at);
  }
  std::string body =
      std::string(kEndRecord) + Escaped(line.key) + "\t" + Escaped(names) + "\t" + ats;
  for (const std::string& field : line.fields) body += "\t" + Escaped(field);
  return body;
}

std::vector<std::string_view> Slashed(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t slash = text.find('/');
    parts.push_back(text.substr(0, slash));
    if (slash == std::string_view::npos) return parts;
    text.remove_prefix(slash + 1);
  }
}

std::optional<ListEndJournal::EndLine> ParseEnd(std::string_view body) {
  if (!body.starts_with(kEndRecord)) return std::nullopt;
  std::vector<std::string> fields = Split(body.substr(kEndRecord.size()));
  if (fields.size() < 3 || fields[0].empty()) return std::nullopt;
  ListEndJournal::EndLine line;
  line.key = std::move(fields[0]);
  if (!fields[1].empty() || !fields[2].empty()) {
    const std::vector<std::string_view> names = Slashed(fields[1]);
    const std::vector<std::string_view> ats = Slashed(fields[2]);
    if (names.size() != ats.size()) return std::nullopt;
    for (size_t i = 0; i < names.size(); ++i) {
      ListEndJournal::EndLine::History history{std::string(names[i]), 0};
      const std::string_view at = ats[i];
      if (std::from_chars(at.data(), at.data() + at.size(), history.at).ec != std::errc())
        return std::nullopt;
      line.histories.push_back(std::move(history));
    }
  }
  line.fields.assign(std::make_move_iterator(fields.begin() + 3),
                     std::make_move_iterator(fields.end()));
  return line;
}

// The body of a whole record whose check holds.
std::optional<std::string_view> Body(std::string_view line) {
  constexpr size_t kCheckSize = 9;  // a tab and eight hex digits
  if (line.size() < kCheckSize || line[line.size() - kCheckSize] != '\t') return std::nullopt;
  const std::string_view body = line.substr(0, line.size() - kCheckSize);
  char check[10];
  std::snprintf(check, sizeof check, "\t%08x", Check(body));
  if (line.substr(body.size()) != check) return std::nullopt;
  return body;
}

// What names this version of the list file: a rewrite in place gives it another inode, and
// another modification time even where the inode is used again.
std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

std::optional<std::string> ListIdentity(int folder, const std::string& name) {
  struct stat st {};
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return std::nullopt;
  }
  return IdentityOf(st);
}

int OpenFolder(const pf::FolderItem& list) {
  return open(list.Parent().NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool WriteAllAt(int fd, std::string_view bytes, int64_t at) {
  while (!bytes.empty()) {
    const ssize_t n = pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

// Reads the regular file `fd` (at most the bound) and the records of `identity`'s journal.
bool ParseJournal(int fd, const std::string& identity, ListEndJournal::Contents* contents,
                  bool* ours, int64_t* length, int* error) {
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *error = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = EINVAL;
    return false;
  }
  if (st.st_size > ListEndJournal::kMaxBytes) {
    *error = EFBIG;
    return false;
  }
  // Bounded however the file grows meanwhile.
  std::string text(static_cast<size_t>(st.st_size) + 1, '\0');
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = pread(fd, text.data() + have, text.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  if (have > static_cast<size_t>(ListEndJournal::kMaxBytes)) {
    *error = EFBIG;
    return false;
  }
  text.resize(have);
  const std::string_view all = text;
  size_t from = 0;
  bool first = true;
  // The arrivals with where their records begin; those before `held` are in the list.
  std::vector<std::pair<size_t, Arrival>> arrived;
  size_t held = 0;
  std::vector<ListEndJournal::EndLine> untold;
  std::unordered_set<std::string> told;
  const std::string heldPrefix = std::string(kHeldRecord) + identity + "\t";
  while (from < all.size()) {
    const size_t at = from;
    const size_t end = all.find('\n', from);
    if (end == std::string_view::npos) break;  // torn: never synced whole
    const auto body = Body(all.substr(from, end - from));
    from = end + 1;
    if (first) {
      first = false;
      if (!body || *body != kHead) return true;
    } else if (!body) {
      continue;
    } else if (body->starts_with(kListRecord)) {
      if (body->substr(kListRecord.size()) == identity) *ours = true;
    } else if (!contents) {
    } else if (body->starts_with(kKeyRecord)) {
      contents->ended.insert(std::string(body->substr(kKeyRecord.size())));
    } else if (auto end = ParseEnd(*body)) {
      contents->ended.insert(end->key);
      untold.push_back(std::move(*end));
    } else if (body->starts_with(kToldRecord)) {
      told.insert(std::string(body->substr(kToldRecord.size())));
    } else if (body->starts_with(heldPrefix)) {
      const std::string_view number = body->substr(heldPrefix.size());
      size_t value = 0;
      if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc())
        held = std::max(held, value);
    } else if (auto arrival = ParseArrival(*body)) {
      arrived.emplace_back(at, std::move(*arrival));
    }
    *length = static_cast<int64_t>(from);
  }
  if (contents) {
    // A batch read is in the items beside its mark.
    std::unordered_set<std::string> done;
    for (const auto& [at, arrival] : arrived)
      if (arrival.kind == Arrival::Kind::Done) done.insert(arrival.id);
    for (auto& [at, arrival] : arrived) {
      if (at < held || arrival.kind == Arrival::Kind::Done) continue;
      if (arrival.kind == Arrival::Kind::Batch && done.contains(arrival.id)) continue;
      contents->arrived.push_back(std::move(arrival));
    }
    for (auto& end : untold)
      if (told.insert(end.key).second) contents->untold.push_back(std::move(end));
  }
  return true;
}

}  // namespace

ListEndJournal::ListEndJournal(pf::FolderItem listFile)
    : list_(std::move(listFile)),
      name_(list_.Name() + std::string(kSuffix)),
      path_(File().NativePath()) {}

ListEndJournal::~ListEndJournal() {
  Close();
}

pf::FolderItem ListEndJournal::File() const {
  return list_.Parent().Child(name_);
}

void ListEndJournal::Close() {
  fd_.reset();
  length_ = 0;
}

bool ListEndJournal::Fail(int error) {
  lastError_ = error != 0 ? error : EIO;
  pastBound_ = false;
  return false;
}

bool ListEndJournal::PastBound() {
  lastError_ = EFBIG;
  pastBound_ = true;
  return false;
}

void ListEndJournal::Opened(int fd, int64_t length, int folder) {
  // Numbered across all journals: a position never matches another's file.
  static uint64_t files = 0;
  fd_ = std::make_shared<BackgroundSync::File>(fd);
  opened_ = ++files;
  struct stat st {};
  if (fstat(fd, &st) == 0) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
  }
  length_ = length;
  BackgroundSync& sync = BackgroundSync::Shared();
  sync.Request(fd_);
  // The journal's new name reaches the disk too.
  sync.Request(std::make_shared<BackgroundSync::File>(fcntl(folder, F_DUPFD_CLOEXEC, 0)));
}

bool ListEndJournal::OpenForAppend(int folder, const std::string& identity) {
  Fd fd(
      openat(folder, name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return Fail(errno);
  bool ours = false;
  int64_t length = 0;
  int error = 0;
  // One left for this same list (the window that read it writes on) goes on; any other is
  // void and starts again.
  if (!ParseJournal(fd.Get(), identity, nullptr, &ours, &length, &error)) return Fail(error);
  if (!ours) {
    const std::string head = Record(kHead) + Record(std::string(kListRecord) + identity);
    if (ftruncate(fd.Get(), 0) != 0 || !WriteAllAt(fd.Get(), head, 0)) return Fail(errno);
    length = static_cast<int64_t>(head.size());
  } else if (ftruncate(fd.Get(), length) != 0) {  // a torn record goes
    return Fail(errno);
  }
  Opened(fd.Release(), length, folder);
  return true;
}

bool ListEndJournal::Ready(bool* noList) {
  *noList = false;
  if (fd_) {
    // An earlier append that never reached the disk is no end on disk.
    if (const int error = fd_->error.load(); error != 0) {
      Close();
      return Fail(error);
    }
    // Nor is one written to a journal that has lost its name: it is opened again.
    struct stat st {};
    if (lstat(path_.c_str(), &st) != 0 || st.st_ino != ino_ || st.st_dev != dev_) Close();
  }
  if (fd_) return true;
  Fd folder(OpenFolder(list_));
  const auto identity = folder.Get() < 0 ? std::nullopt : ListIdentity(folder.Get(), list_.Name());
  if (!identity && errno != ENOENT) return Fail(errno);
  if (!identity) {
    *noList = true;
    return Fail(ENOENT);
  }
  return OpenForAppend(folder.Get(), *identity);
}

bool ListEndJournal::Append(const std::vector<std::string>& keys) {
  lastError_ = 0;
  pastBound_ = false;
  // A record is at least 13 bytes: a batch too long is told before it is made.
  if (static_cast<int64_t>(keys.size()) > BatchBytes / 13) return PastBound();
  std::string bytes;
  for (const std::string& key : keys) {
    if (key.empty() || key.find('\n') != std::string::npos) return Fail(EINVAL);
    bytes += Record(std::string(kKeyRecord) + key);
  }
  if (bytes.empty()) return true;
  return AppendEnds(bytes, keys);
}

bool ListEndJournal::AppendEnds(const std::string& bytes, const std::vector<std::string>& keys) {
  if (static_cast<int64_t>(bytes.size()) > BatchBytes) return PastBound();
  bool noList = false;
  if (!Ready(&noList)) {
    if (!noList) return false;
    // No list yet: only one being written now could hold them (see Expect).
    lastError_ = 0;
    pending_.insert(keys.begin(), keys.end());
    ++appended_;
    return true;
  }
  pf::PausePoint("journal:" + list_.Name());
  if (!Write(bytes)) return false;
  ++appended_;
  pf::PausePoint("journaled:" + list_.Name());
  return true;
}

bool ListEndJournal::AppendEnd(const EndLine& line) {
  lastError_ = 0;
  pastBound_ = false;
  if (line.key.empty() || line.key.find('\n') != std::string::npos) return Fail(EINVAL);
  return AppendEnds(Record(EndBody(line)), {line.key});
}

bool ListEndJournal::Told(const std::string& key) {
  lastError_ = 0;
  pastBound_ = false;
  if (key.empty() || key.find('\n') != std::string::npos) return Fail(EINVAL);
  bool noList = false;
  if (!Ready(&noList)) return false;
  return Write(Record(std::string(kToldRecord) + key));
}

bool ListEndJournal::Arrive(const std::vector<Arrival>& arrivals) {
  lastError_ = 0;
  pastBound_ = false;
  std::string bytes;
  for (const Arrival& arrival : arrivals) {
    bytes += Record(ArrivalBody(arrival));
    if (static_cast<int64_t>(bytes.size()) > BatchBytes) return PastBound();
  }
  if (bytes.empty()) return true;
  bool noList = false;
  if (!Ready(&noList)) return false;
  pf::PausePoint("arrive:" + list_.Name());
  if (!Write(bytes)) return false;
  // Its sender may be told it was taken: on the disk before that, in one sync for the batch.
  if (fdatasync(fd_->fd.Get()) != 0) {
    const int error = errno;
    Close();
    return Fail(error);
  }
  ++appended_;
  pf::PausePoint("arrived:" + list_.Name());
  return true;
}

bool ListEndJournal::Write(const std::string& bytes) {
  if (length_ + static_cast<int64_t>(bytes.size()) > kMaxBytes) return PastBound();
  if (!WriteAllAt(fd_->fd.Get(), bytes, length_)) {
    const int error = errno;
    // What is on disk of it is unknown: cut back to the records known whole.
    if (ftruncate(fd_->fd.Get(), length_) != 0) Close();
    return Fail(error);
  }
  length_ += static_cast<int64_t>(bytes.size());
  BackgroundSync::Shared().Request(fd_);
  return true;
}

bool ListEndJournal::Expect(const struct stat& next, Position held) {
  lastError_ = 0;
  std::string bytes;
  for (const std::string& key : pending_) bytes += Record(std::string(kKeyRecord) + key);
  if (!fd_) {
    Fd folder(OpenFolder(list_));
    if (folder.Get() < 0) return pending_.empty() && errno == ENOENT ? true : Fail(errno);
    const auto identity = ListIdentity(folder.Get(), list_.Name());
    if (!identity && errno != ENOENT) return Fail(errno);
    struct stat st {};
    const bool there = fstatat(folder.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (pending_.empty() && (!identity || !there)) return true;
    // Without a list, the journal begins with the list's first version.
    if (!OpenForAppend(folder.Get(), identity ? *identity : IdentityOf(next))) return false;
  }
  bytes += Record(std::string(kListRecord) + IdentityOf(next));
  if (held.file != 0 && held.file == opened_ && held.length > 0)
    bytes +=
        Record(std::string(kHeldRecord) + IdentityOf(next) + "\t" + std::to_string(held.length));
  if (!Write(bytes)) return false;
  pending_.clear();
  return true;
}

bool ListEndJournal::Fold(Position since) {
  lastError_ = 0;
  Fd folder(OpenFolder(list_));
  if (folder.Get() < 0) return Fail(errno);
  const auto identity = ListIdentity(folder.Get(), list_.Name());
  if (!identity) return Fail(errno);
  std::string text = Record(kHead) + Record(std::string(kListRecord) + *identity);
  if (fd_) {
    // What came and ended since the save began (from the file's start when another was open
    // then: the head and list records are left out below), and every end whose line is still
    // to be told, whenever it came.
    const int64_t from = since.file == opened_ ? std::min(since.length, length_) : 0;
    std::string all(static_cast<size_t>(length_), '\0');
    size_t have = 0;
    while (have < all.size()) {
      const ssize_t n =
          pread(fd_->fd.Get(), all.data() + have, all.size() - have, static_cast<off_t>(have));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(n == 0 ? EIO : errno);
      have += static_cast<size_t>(n);
    }
    std::vector<std::pair<size_t, std::string_view>> records;
    std::unordered_set<std::string> told;
    for (size_t at = 0; at < all.size();) {
      const size_t end = all.find('\n', at);
      if (end == std::string::npos) break;
      const std::string_view line = std::string_view(all).substr(at, end - at);
      if (const auto body = Body(line); body && body->starts_with(kToldRecord))
        told.insert(std::string(body->substr(kToldRecord.size())));
      records.emplace_back(at, line);
      at = end + 1;
    }
    for (const auto& [at, line] : records) {
      const auto body = Body(line);
      if (!body) continue;
      const auto end = ParseEnd(*body);
      const bool since = at >= static_cast<size_t>(from);
      if (end && !told.contains(end->key)) {
        text += line;
        text += '\n';
      } else if (end && since) {
        text += Record(std::string(kKeyRecord) + end->key);
      } else if (since && (body->starts_with(kKeyRecord) || ParseArrival(*body))) {
        text += line;
        text += '\n';
      }
    }
  }
  for (const std::string& key : pending_) text += Record(std::string(kKeyRecord) + key);
  const std::string temp = "." + name_ + ".fold";
  if (unlinkat(folder.Get(), temp.c_str(), 0) != 0 && errno != ENOENT) return Fail(errno);
  Fd fd(
      openat(folder.Get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) return Fail(errno);
  pf::PausePoint("fold:" + list_.Name());
  if (!WriteAllAt(fd.Get(), text, 0) ||
      renameat(folder.Get(), temp.c_str(), folder.Get(), name_.c_str()) != 0) {
    const int error = errno;
    unlinkat(folder.Get(), temp.c_str(), 0);
    return Fail(error);
  }
  Close();
  Opened(fd.Release(), static_cast<int64_t>(text.size()), folder.Get());
  pending_.clear();
  return true;
}

bool ListEndJournal::Remove() {
  lastError_ = 0;
  Close();
  pending_.clear();
  Fd folder(OpenFolder(list_));
  if (folder.Get() < 0) return errno == ENOENT ? true : Fail(errno);
  struct stat st {};
  if (fstatat(folder.Get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? true : Fail(errno);
  pf::PausePoint("remove:" + list_.Name());
  // The list's deletion or move is on disk before the ends it held leave here.
  if (fsync(folder.Get()) != 0) return Fail(errno);
  if (unlinkat(folder.Get(), name_.c_str(), 0) != 0 && errno != ENOENT) return Fail(errno);
  return true;
}

std::unordered_set<std::string> ListEndJournal::Read() {
  return ReadAll().ended;
}

ListEndJournal::Contents ListEndJournal::ReadAll() {
  lastError_ = 0;
  Contents contents;
  Fd folder(OpenFolder(list_));
  if (folder.Get() < 0) return contents;
  const auto identity = ListIdentity(folder.Get(), list_.Name());
  if (!identity) return contents;
  Fd fd(openat(folder.Get(), name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno != ENOENT) lastError_ = errno;
    return contents;
  }
  bool ours = false;
  int64_t length = 0;
  int error = 0;
  if (!ParseJournal(fd.Get(), *identity, &contents, &ours, &length, &error)) {
    lastError_ = error;
    return {};
  }
  if (!ours) return {};
  return contents;
}
