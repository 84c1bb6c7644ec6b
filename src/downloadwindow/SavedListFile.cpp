#include "downloadwindow/SavedListFile.h"

#include <sys/stat.h>

#include "app/SavedListNumbers.h"
#include "platform/text/Numbers.h"

namespace {

pf::FolderItem ListFile(const pf::FolderItem& folder, long long number) {
  return folder.Child(std::string(SavedListNumbers::kPrefix) + std::to_string(number));
}

}  // namespace

void SavedListFile::Open(const void* holder) {
  holder_ = holder;
  number_ = SavedListNumbers::Shared().Take(holder);
}

void SavedListFile::Close() {
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  numbers.Leave(number_, holder_);
  if (readNumber_ >= 0) numbers.Leave(readNumber_, holder_);
  readNumber_ = -1;
  readFile_ = pf::FolderItem();
  stream_.reset();
}

pf::FolderItem SavedListFile::OwnFile(const pf::FolderItem& folder) const {
  return ListFile(folder, number_);
}

SavedListFile::Identity SavedListFile::At(const pf::FolderItem& file) {
  struct stat st {};
  Identity id;
  if (file && lstat(file.NativePath().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.known = true;
  }
  return id;
}

bool SavedListFile::BeginRead(const pf::FolderItem& folder, const std::string& number,
                              uint64_t* read) {
  const double value = pf::Val(number);
  if (Reading() || !folder || value < 0 || value >= 9.0e18) return false;
  const long long n = static_cast<long long>(value);
  pf::FolderItem file = ListFile(folder, n);
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  if (!file.Exists() || !numbers.Claim(n, holder_)) return false;
  auto stream = pf::BinaryStream::Open(file);
  const Identity opened = At(file);
  if (!stream || !opened.known || !stream->IsAt(file)) {
    if (n != number_) numbers.Leave(n, holder_);
    return false;
  }
  stream_ = std::move(stream);
  text_.clear();
  *read = ++reads_;
  phase_ = Phase::Reading;
  if (n == number_) {
    own_ = opened;
    return true;
  }
  // The own name free: the list is this window's own from now on, one file throughout.
  const pf::FolderItem own = OwnFile(folder);
  if (!At(own).known && !own.Exists() && file.Rename(own.Name()) && At(own) == opened) {
    own_ = opened;
    numbers.Leave(n, holder_);
    return true;
  }
  readFile_ = ListFile(folder, n);
  readNumber_ = n;
  read_ = opened;
  return true;
}

void SavedListFile::TakeOver() {
  ++reads_;
  text_.clear();
  if (stream_) stream_->SetPosition(0);
}

bool SavedListFile::ReadSlice(int64_t bytes) {
  if (!stream_) return false;
  const std::string slice = stream_->Read(bytes);
  text_ += slice;
  return !slice.empty();
}

int64_t SavedListFile::Length() const {
  return stream_ ? stream_->Length() : 0;
}

void SavedListFile::EndRead() {
  stream_.reset();
  std::string().swap(text_);
  phase_ = Phase::Idle;
}

std::vector<std::function<void()>> SavedListFile::TakeWaiting() {
  heldBack_ = {};
  return std::exchange(waiting_, {});
}

pf::FolderItem SavedListFile::WriteTarget(const pf::FolderItem& folder) {
  pf::FolderItem own = OwnFile(folder);
  const Identity there = At(own);
  if ((there.known && !(there == own_)) || (!there.known && own.Exists())) {
    SavedListNumbers& numbers = SavedListNumbers::Shared();
    numbers.Leave(number_, holder_);
    number_ = numbers.Take(holder_);
    own_ = {};
    own = OwnFile(folder);
  }
  return own;
}

void SavedListFile::Written(const pf::FolderItem& file) {
  own_ = At(file);
  // The list read is in the own file now.
  if (!Reading()) DropReadFile(nullptr);
}

bool SavedListFile::DropReadFile(std::string* failed) {
  if (readNumber_ < 0) return true;
  bool ok = true;
  if (At(readFile_) == read_ && !readFile_.Delete()) {
    ok = false;
    if (failed) *failed = readFile_.NativePath();
  }
  SavedListNumbers::Shared().Leave(readNumber_, holder_);
  readNumber_ = -1;
  readFile_ = pf::FolderItem();
  read_ = {};
  return ok;
}

bool SavedListFile::DeleteOwn(const pf::FolderItem& folder, std::string* failed) {
  const pf::FolderItem own = OwnFile(folder);
  bool ok = true;
  if (own_.known && At(own) == own_) {
    if (!own.Delete()) {
      ok = false;
      if (failed) *failed = own.NativePath();
    }
  }
  own_ = {};
  if (!Reading() && !DropReadFile(ok ? failed : nullptr)) ok = false;
  return ok;
}
