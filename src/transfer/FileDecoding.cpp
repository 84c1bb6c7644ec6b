#include "transfer/FileDecoding.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/io/FileCopy.h"

namespace transfer {

namespace {

// The longest entry name the file systems take, in bytes.
constexpr std::size_t kNameMax = 255;
// Decoded bytes a step makes, about: a coded step is cut to fit it once the ratio is known.
constexpr int64_t kDecodedStep = 8 * 1024 * 1024;
// Coded bytes of the first step, before the ratio is known.
constexpr int64_t kFirstStep = 64 * 1024;
// Bytes a step copies into an overwritten file.
constexpr int64_t kCopyStep = 4 * 1024 * 1024;
constexpr std::size_t kBufferSize = 256 * 1024;
// Coded bytes decoded between two frees of the coded file's front.
constexpr std::size_t kFreeSlice = 64 * 1024;
constexpr int64_t kBlock = 4096;

// "." + name + ".decoding" + number, within kNameMax whatever the name's length: a long name
// is cut at a character boundary.
std::string WorkingName(const std::string& name, int k) {
  const std::string suffix = ".decoding" + (k ? std::to_string(k) : "");
  std::size_t keep = std::min(name.size(), kNameMax - 1 - suffix.size());
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + name.substr(0, keep) + suffix;
}

// The user attributes of `from` (the partial mark and the comment among them) on `to`.
void CopyAttributes(int from, int to) {
  std::vector<char> names(4096);
  const ssize_t size = flistxattr(from, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value(65536);
  for (ssize_t at = 0; at < size;) {
    const std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    if (name.rfind("user.", 0) != 0) continue;
    const ssize_t n = fgetxattr(from, name.c_str(), value.data(), value.size());
    if (n >= 0) (void)fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(n), 0);
  }
}

}  // namespace

FileDecoding::FileDecoding(const pf::FolderItem& file, BodyDecoder::Coding coding, bool inPlace,
                           int written)
    : file_(file), inPlace_(inPlace) {
  int fd = -1;
  if (file_.IsNil() || pf::io::OpenRegularFile(file_.NativePath(), O_RDONLY | O_CLOEXEC, fd) != 0 ||
      !decoder_.Start(coding)) {
    if (fd >= 0) ::close(fd);
    state_ = State::Failed;
    return;
  }
  in_.Reset(fd);
  coded_ = pf::FileIdentity::Of(in_.Get());
  // Freed only through the very file that was written, never through one found at the name.
  if (written >= 0 && coded_.Known() && pf::FileIdentity::Of(written).Same(coded_))
    free_.Reset(fcntl(written, F_DUPFD_CLOEXEC, 0));
  folder_.Reset(::open(file_.Parent().NativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!coded_.Known() || !folder_.Ok()) {
    state_ = State::Failed;
    return;
  }
  // Without a name until it is finished: a run that ends before leaves nothing of it.
  out_.Reset(openat(folder_.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (out_.Ok()) return;
  // A name of its own where the file system has no unnamed files: anything already there is
  // left alone and the next name is tried.
  for (int k = 0; k < 100 && !out_.Ok(); ++k) {
    hidden_ = WorkingName(file_.Name(), k);
    out_.Reset(openat(folder_.Get(), hidden_.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out_.Ok() && errno != EEXIST) break;
  }
  if (!out_.Ok()) {
    hidden_.clear();
    state_ = State::Failed;
  }
}

FileDecoding::~FileDecoding() {
  if (state_ != State::Done) End(State::Failed);
}

FileDecoding::State FileDecoding::End(State state) {
  if (state != State::Done && !hidden_.empty() && folder_.Ok())
    unlinkat(folder_.Get(), hidden_.c_str(), 0);
  hidden_.clear();
  out_.Reset();
  target_.Reset();
  in_.Reset();
  free_.Reset();
  folder_.Reset();
  return state_ = state;
}

FileDecoding::State FileDecoding::Fail(int error) {
  error_ = error;
  return End(State::Failed);
}

bool FileDecoding::Flush() {
  if (buffer_.empty()) return true;
  if (const int error = pf::io::WriteAll(out_.Get(), buffer_.data(), buffer_.size())) {
    error_ = error;
    return false;
  }
  buffer_.clear();
  return true;
}

bool FileDecoding::Feed(std::string_view coded, int64_t at, bool& writeFailed) {
  const auto sink = [&](std::string_view plain) {
    if (Write(plain)) return true;
    writeFailed = true;
    return false;
  };
  for (std::size_t from = 0; from < coded.size(); from += kFreeSlice) {
    if (!decoder_.Feed(coded.substr(from, kFreeSlice), sink)) return false;
    // Whole blocks only: the next read finds the bytes after them as they were.
    const int64_t done =
        (at + static_cast<int64_t>(std::min(coded.size(), from + kFreeSlice))) / kBlock * kBlock;
    if (free_.Ok() && done > freed_) {
      if (pf::io::PunchHole(free_.Get(), static_cast<off_t>(freed_),
                            static_cast<off_t>(done - freed_)) != 0)
        free_.Reset();  // a file system that cannot: the room is taken twice, as before
      else
        freed_ = done;
    }
  }
  return true;
}

bool FileDecoding::Write(std::string_view plain) {
  buffer_.append(plain);
  written_ += static_cast<int64_t>(plain.size());
  return buffer_.size() < kBufferSize || Flush();
}

FileDecoding::State FileDecoding::Step(int64_t codedBytes) {
  if (state_ != State::Running) return state_;
  if (target_.Ok()) return CopyStep();
  // A highly compressed stream takes smaller coded steps, so that no step makes more than
  // about kDecodedStep bytes.
  int64_t take = read_ == 0 ? kFirstStep : kDecodedStep * read_ / std::max<int64_t>(written_, 1);
  take = std::clamp<int64_t>(take, 4096, std::max<int64_t>(codedBytes, 1));
  std::string block(static_cast<std::size_t>(take), '\0');
  ssize_t n;
  do {
    n = pread(in_.Get(), block.data(), block.size(), read_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail(errno);
  // An empty body is empty in any coding, as the sockets take it: the file stays as it is.
  if (n == 0 && read_ == 0) {
    result_ = coded_;
    return End(State::Done);
  }
  if (n > 0) {
    const int64_t at = read_;
    read_ += n;
    block.resize(static_cast<std::size_t>(n));
    bool writeFailed = false;
    const bool go = Feed(block, at, writeFailed);
    if (!go)
      return writeFailed           ? End(State::Failed)
             : decoder_.TooLarge() ? End(State::TooLarge)
                                   : End(State::Broken);
    return State::Running;
  }
  // The whole file is read: its coded stream must have ended with it, and every gzip member
  // in it is decoded.
  if (!decoder_.Ended()) return End(State::Broken);
  if (!Flush()) return End(State::Failed);
  if (!inPlace_) return Swap();
  // Only the very file that was written is copied into: a link or another file put at the
  // name meanwhile gets nothing.
  const int fd = openat(folder_.Get(), file_.Name().c_str(),
                        O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  target_.Reset(fd);
  if (!pf::FileIdentity::Of(fd).Same(coded_)) return Fail(EEXIST);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (ftruncate(fd, 0) != 0) return Fail(errno);
  copied_ = 0;
  return State::Running;
}

FileDecoding::State FileDecoding::CopyStep() {
  off_t from = static_cast<off_t>(copied_);
  off_t to = from;
  int64_t moved = 0;
  const int64_t count = std::min(kCopyStep, written_ - copied_);
  if (count > 0) {
    if (const int error = pf::io::CopyRange(out_.Get(), from, target_.Get(), to, count, moved))
      return Fail(error);
    if (moved == 0) return Fail(EIO);
    // Copied bytes no longer take room in the decoded file.
    (void)pf::io::PunchHole(out_.Get(), static_cast<off_t>(copied_), static_cast<off_t>(moved));
    copied_ += moved;
    if (copied_ < written_) return State::Running;
  }
  if (const int error = target_.Close()) return Fail(error);
  result_ = coded_;
  return End(State::Done);
}

FileDecoding::State FileDecoding::Swap() {
  // The decoded file is the coded one's successor: its mode, and its attributes (the partial
  // mark among them, so that no moment shows a file of the item's own without it).
  struct stat st {};
  if (fstat(in_.Get(), &st) != 0) return Fail(errno);
  if (fchmod(out_.Get(), st.st_mode & 07777) != 0) return Fail(errno);
  CopyAttributes(in_.Get(), out_.Get());
  if (hidden_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(out_.Get());
    for (int k = 0; k < 100 && hidden_.empty(); ++k) {
      const std::string name = WorkingName(file_.Name(), k);
      if (linkat(AT_FDCWD, self.c_str(), folder_.Get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        hidden_ = name;
      else if (errno != EEXIST)
        return Fail(errno);
    }
    if (hidden_.empty()) return Fail(EEXIST);
  }
  const int folder = folder_.Get();
  const std::string& name = file_.Name();
  // In one step with whatever the name holds; that must be the coded file, else it goes back.
  if (renameat2(folder, hidden_.c_str(), folder, name.c_str(), RENAME_EXCHANGE) == 0) {
    struct stat there {};
    const bool coded = fstatat(folder, hidden_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISREG(there.st_mode) &&
                       static_cast<uint64_t>(there.st_dev) == coded_.device &&
                       static_cast<uint64_t>(there.st_ino) == coded_.inode;
    if (!coded) {
      (void)renameat2(folder, hidden_.c_str(), folder, name.c_str(), RENAME_EXCHANGE);
      return Fail(EEXIST);
    }
  } else if (errno == EINVAL || errno == ENOSYS) {
    // No exchange on this file system: checked, then renamed over it.
    if (!pf::FileIdentity::At(file_).Same(coded_)) return Fail(EEXIST);
    if (renameat(folder, hidden_.c_str(), folder, name.c_str()) != 0) return Fail(errno);
    hidden_.clear();
  } else {
    return Fail(errno);
  }
  // The coded file, now under the hidden name.
  if (!hidden_.empty()) unlinkat(folder, hidden_.c_str(), 0);
  hidden_.clear();
  result_ = pf::FileIdentity::Of(out_.Get());
  return End(State::Done);
}

}  // namespace transfer
