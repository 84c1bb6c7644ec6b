#include "transfer/FileDecoding.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace transfer {

FileDecoding::FileDecoding(const pf::FolderItem& file, BodyDecoder::Coding coding) : file_(file) {
  in_ = pf::BinaryStream::Open(file_);
  if (!in_ || !decoder_.Start(coding)) {
    state_ = State::Failed;
    return;
  }
  // A name of its own: anything already there is left alone and the next name is tried.
  const pf::FolderItem folder = file_.Parent();
  for (int k = 0; k < 100 && !out_; ++k) {
    decoded_ = folder.Child("." + file_.Name() + ".decoding" + (k ? std::to_string(k) : ""));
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
  if (state != State::Done && !decoded_.IsNil()) decoded_.Delete();
  decoded_ = {};
  return state_ = state;
}

FileDecoding::State FileDecoding::Step(int64_t codedBytes) {
  if (state_ != State::Running) return state_;
  // An empty body is empty in any coding, as the sockets take it.
  if (in_->Position() == 0 && in_->Length() == 0) return End(State::Done);
  const std::string block = in_->Read(codedBytes);
  bool writeFailed = false;
  const bool go = decoder_.Feed(block, [&](std::string_view plain) {
    if (!out_->Write(plain)) {
      writeFailed = true;
      return false;
    }
    written_ += static_cast<int64_t>(plain.size());
    return true;
  });
  if (!go)
    return End(writeFailed ? State::Failed : decoder_.TooLarge() ? State::TooLarge : State::Broken);
  if (!decoder_.Ended()) {
    if (!block.empty()) return State::Running;
    return End(State::Broken);  // the file ends before its coded stream does
  }
  // Bytes after the end of the stream are not the file's, as on a socket.
  if (!out_->Close()) return End(State::Failed);
  std::error_code ec;
  std::filesystem::rename(decoded_.NativePath(), file_.NativePath(), ec);
  if (ec) return End(State::Failed);
  return End(State::Done);
}

}  // namespace transfer
