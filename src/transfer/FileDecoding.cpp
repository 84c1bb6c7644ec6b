#include "transfer/FileDecoding.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/io/FileCopy.h"
#include "platform/io/UniqueFd.h"

namespace transfer {

namespace {

// The longest entry name the file systems take, in bytes.
constexpr std::size_t kNameMax = 255;

// "." + name + ".decoding" + number, within kNameMax whatever the name's length: a long name
// is cut at a character boundary.
std::string WorkingName(const std::string& name, int k) {
  const std::string suffix = ".decoding" + (k ? std::to_string(k) : "");
  std::size_t keep = std::min(name.size(), kNameMax - 1 - suffix.size());
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + name.substr(0, keep) + suffix;
}

// The decoded bytes go into the file itself, not a new file renamed over it, so that a file of
// the user's that an overwrite began on keeps its mode, owner and links. 0 or an errno value.
int CopyBack(const std::string& decoded, const std::string& file, int64_t length) {
  int fd = -1;
  if (int error = pf::io::OpenRegularFile(decoded, O_RDONLY | O_CLOEXEC, fd)) return error;
  const pf::io::UniqueFd from(fd);
  if (int error = pf::io::OpenRegularFile(file, O_WRONLY | O_NOFOLLOW | O_CLOEXEC, fd))
    return error;
  pf::io::UniqueFd to(fd);
  if (ftruncate(to.Get(), 0) != 0) return errno;
  off_t fromOffset = 0;
  off_t toOffset = 0;
  int64_t copied = 0;
  if (int error = pf::io::CopyRange(from.Get(), fromOffset, to.Get(), toOffset, length, copied))
    return error;
  if (copied != length) return EIO;
  if (fsync(to.Get()) != 0) return errno;
  return to.Close();
}

}  // namespace

FileDecoding::FileDecoding(const pf::FolderItem& file, BodyDecoder::Coding coding) : file_(file) {
  in_ = pf::BinaryStream::Open(file_);
  if (!in_ || !decoder_.Start(coding)) {
    state_ = State::Failed;
    return;
  }
  // A name of its own: anything already there is left alone and the next name is tried.
  const pf::FolderItem folder = file_.Parent();
  for (int k = 0; k < 100 && !out_; ++k) {
    decoded_ = folder.Child(WorkingName(file_.Name(), k));
    if (!decoded_.IsNil()) out_ = pf::BinaryStream::CreateNew(decoded_);
  }
  if (!out_) {
    decoded_ = {};
    state_ = State::Failed;
  }
}

FileDecoding::~FileDecoding() {
  if (state_ != State::Done) End(State::Failed);
}

FileDecoding::State FileDecoding::End(State state) {
  out_.reset();
  in_.reset();
  if (!decoded_.IsNil()) decoded_.Delete();
  decoded_ = {};
  return state_ = state;
}

FileDecoding::State FileDecoding::Step(int64_t codedBytes) {
  if (state_ != State::Running) return state_;
  // An empty body is empty in any coding, as the sockets take it.
  if (in_->Position() == 0 && in_->Length() == 0) return End(State::Done);
  const std::string block = in_->Read(codedBytes);
  if (!block.empty()) {
    bool writeFailed = false;
    const bool go = decoder_.Feed(block, [&](std::string_view plain) {
      if (!out_->Write(plain)) {
        writeFailed = true;
        error_ = out_->LastErrorCode();
        return false;
      }
      written_ += static_cast<int64_t>(plain.size());
      return true;
    });
    if (!go)
      return End(writeFailed           ? State::Failed
                 : decoder_.TooLarge() ? State::TooLarge
                                       : State::Broken);
    return State::Running;
  }
  // The whole file is read: its coded stream must have ended with it, and every gzip member
  // in it is decoded.
  if (!decoder_.Ended()) return End(State::Broken);
  if (!out_->Close()) {
    error_ = out_->LastErrorCode();
    return End(State::Failed);
  }
  if ((error_ = CopyBack(decoded_.NativePath(), file_.NativePath(), written_)) != 0)
    return End(State::Failed);
  return End(State::Done);
}

}  // namespace transfer
