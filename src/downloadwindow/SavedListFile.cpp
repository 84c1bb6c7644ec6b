/*
 * Ties a window to its numbered list file and the journal beside it. Open takes a number;
 * BeginRead claims the list to restore, loads its journal and, when the own name is free, moves
 * the list there; ReadSlice then fills text_ until EndRead. A save calls WriteTarget, NoteEnds,
 * ExpectEnds and Written in that order, and ends or arrivals may be journaled in between. File
 * identities, not names alone, decide whether a list is this window's before it is replaced or
 * deleted.
 */
#include "downloadwindow/SavedListFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/SavedListNumbers.h"
#include "platform/io/SaveFile.h"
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

// Gives the numbers back and closes the stream and journals; no file is deleted, so the lists stay
// on disk to be read again.
void SavedListFile::Close() {
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  numbers.Leave(number_, holder_);
  if (readNumber_ >= 0) numbers.Leave(readNumber_, holder_);
  readNumber_ = -1;
  readFile_ = pf::FolderItem();
  stream_.reset();
  readEnds_.reset();
  ends_.reset();
}

pf::FolderItem SavedListFile::OwnFile(const pf::FolderItem& folder) const {
  return ListFile(folder, number_);
}

// On true the stream is open, the journal's contents are loaded and `read` has this read's number.
// On false no new claim is left behind.
bool SavedListFile::BeginRead(const pf::FolderItem& folder, const std::string& number,
                              uint64_t* read) {
  const double value = pf::Val(number);
  if (Reading() || !folder || value < 0 || value >= 9.0e18) return false;
  const long long n = static_cast<long long>(value);
  pf::FolderItem file = ListFile(folder, n);
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  if (!file.Exists() || !numbers.Claim(n, holder_)) return false;
  auto stream = pf::BinaryStream::Open(file);
  const pf::FileIdentity opened = pf::FileIdentity::At(file);
  // IsAt ties the open stream to the name once more, for the file could have been replaced between
  // the open and the look at its identity.
  if (!stream || !opened.Known() || !stream->IsAt(file)) {
    // The own number was taken by Open and is still needed for saves, so it is kept.
    if (n != number_) numbers.Leave(n, holder_);
    return false;
  }
  stream_ = std::move(stream);
  text_.clear();
  *read = ++reads_;
  phase_ = Phase::Reading;
  // What ended after the list was last written whole stays ended.
  ListEndJournal journal(file);
  ListEndJournal::Contents contents = journal.ReadAll();
  ended_ = std::move(contents.ended);
  arrived_ = std::move(contents.arrived);
  untold_ = std::move(contents.untold);
  // A journal that cannot be read does not stop the list from being read; the failure is only
  // noted.
  if (journal.LastErrorCode() != 0) journalError_ = Failure(journal);
  if (n == number_) {
    own_ = opened;
    return true;
  }
  // The own name free: the list is this window's own from now on, one file throughout, its
  // journal beside it.
  const pf::FolderItem own = OwnFile(folder);
  // The journal is linked to the new name before the list moves, so a crash on either side of the
  // rename finds it beside the list.
  if (!pf::FileIdentity::At(own).Known() && !own.Exists() && LinkJournal(file, own)) {
    // Rename makes `file` name the new place.
    const pf::FolderItem before = ListFile(folder, n);
    if (file.Rename(own.Name()) && pf::FileIdentity::At(own).Same(opened)) {
      // A window with number 3 that read list 7 now has it as list 3, and 7 is free again.
      own_ = opened;
      numbers.Leave(n, holder_);
      ListEndJournal(before).Remove();
      return true;
    }
    ListEndJournal(own).Remove();
  }
  // The list stays under its old number, claimed until DropReadFile; read_ lets that step tell
  // whether the file there is still this one.
  readFile_ = ListFile(folder, n);
  readNumber_ = n;
  read_ = opened;
  return true;
}

// Starts the open read again from its first byte. Raising reads_ makes the number given to the
// earlier reader out of date; the journal's contents stay loaded.
void SavedListFile::TakeOver() {
  ++reads_;
  text_.clear();
  if (stream_) stream_->SetPosition(0);
}

bool SavedListFile::ReadSlice(int64_t bytes) {
  if (!stream_) return false;
  const std::string slice = stream_->Read(bytes);
  // Slices are joined as raw bytes, so a character cut at a slice's end is whole again in text_.
  text_ += slice;
  return !slice.empty();
}

int64_t SavedListFile::Length() const {
  return stream_ ? stream_->Length() : 0;
}

void SavedListFile::EndRead() {
  stream_.reset();
  readEnds_.reset();
  // Swapping with an empty value gives the memory back, which clear() need not do.
  std::string().swap(text_);
  std::unordered_set<std::string>().swap(ended_);
  std::vector<ListEndJournal::Arrival>().swap(arrived_);
  untold_.clear();
  phase_ = Phase::Idle;
}

std::vector<std::function<void()>> SavedListFile::TakeWaiting() {
  heldBack_ = {};
  // The member is emptied before the caller runs any callback, so one that waits again joins a
  // fresh list.
  return std::exchange(waiting_, {});
}

// A file that exists but whose identity cannot be told counts as another's, so it is not written
// over.
bool SavedListFile::HoldsAnother(const pf::FolderItem& own) const {
  const pf::FileIdentity there = pf::FileIdentity::At(own);
  return there.Known() ? !there.Same(own_) : own.Exists();
}

pf::FolderItem SavedListFile::WriteTarget(const pf::FolderItem& folder) {
  pf::FolderItem own = OwnFile(folder);
  if (HoldsAnother(own)) {
    SavedListNumbers& numbers = SavedListNumbers::Shared();
    numbers.Leave(number_, holder_);
    number_ = numbers.Take(holder_);
    // Nothing has been written under the new number yet. Ends sees the changed path and opens the
    // matching journal by itself.
    own_ = {};
    own = OwnFile(folder);
  }
  return own;
}

// Call before the list's content is gathered: whatever is appended after this point is treated as
// possibly missing from the save.
void SavedListFile::NoteEnds(const pf::FolderItem& file) {
  ListEndJournal& ends = Ends(file.Parent());
  endsBefore_ = ends.Appended();
  endsSince_ = ends.Now();
}

// Call once `out` is written but not yet in place, and after NoteEnds, which makes ends_. With no
// append since then the new list lacks nothing and the journal can be left as it is.
bool SavedListFile::ExpectEnds(pf::SaveFile& out, std::string* failed) {
  ListEndJournal& ends = *ends_;
  if (ends.Appended() == endsBefore_) return true;
  struct stat next {};
  // What came before the save began is in it.
  if (out.Status(next) && ends.Expect(next, endsSince_)) return true;
  if (failed) *failed = Failure(ends);
  return false;
}

// Call right after the list is in place. False means the journal could not be folded, though the
// list itself is there.
bool SavedListFile::Written(const pf::FolderItem& file, std::string* failed) {
  own_ = pf::FileIdentity::At(file);
  bool ok = true;
  // What ended while it was written may be missing from it: only that stays in the journal,
  // which is open for the next end.
  ListEndJournal& ends = Ends(file.Parent());
  if (!ends.Fold(endsSince_)) {
    ok = false;
    if (failed) *failed = Failure(ends);
  }
  // The list read is in the own file now.
  if (!Reading()) DropReadFile(nullptr);
  return ok;
}

// With `line` given, `keys` is not used. `failed` is filled only for Failed; the other answers
// leave it alone.
SavedListFile::EndRecord SavedListFile::Ended(const pf::FolderItem& folder,
                                              const std::vector<std::string>& keys,
                                              std::string* failed,
                                              const ListEndJournal::EndLine* line) {
  // Another's list at the own name: its journal is not this one's.
  if (HoldsAnother(OwnFile(folder))) return EndRecord::NotJournaled;
  ListEndJournal& ends = Ends(folder);
  if (line ? ends.AppendEnd(*line) : ends.Append(keys)) return EndRecord::Journaled;
  if (ends.PastBoundRefused()) return EndRecord::TooLong;
  if (failed) *failed = Failure(ends);
  return EndRecord::Failed;
}

bool SavedListFile::Told(const pf::FolderItem& folder, const std::string& key) {
  // A list still being read under its old number has its ends in the journal beside it, not in the
  // own one.
  if (Reading() && readNumber_ >= 0) return ReadEnds().Told(key);
  if (HoldsAnother(OwnFile(folder))) return false;
  return Ends(folder).Told(key);
}

SavedListFile::EndRecord SavedListFile::Arrived(
    const pf::FolderItem& folder, const std::vector<ListEndJournal::Arrival>& arrivals,
    std::string* failed) {
  // A list read that stayed under its number is the one a kill leaves to read again.
  const bool read = Reading() && readNumber_ >= 0;
  if (!read && HoldsAnother(OwnFile(folder))) return EndRecord::NotJournaled;
  ListEndJournal& ends = read ? ReadEnds() : Ends(folder);
  if (ends.Arrive(arrivals)) return EndRecord::Journaled;
  if (ends.PastBoundRefused()) return EndRecord::TooLong;
  // No list lies at the name, so this is no failure: the list has to be written whole instead.
  if (ends.LastErrorCode() == ENOENT) return EndRecord::NotJournaled;
  if (failed) *failed = Failure(ends);
  return EndRecord::Failed;
}

// The journal stays open between calls and is replaced only when the own path changes; a reference
// from before is then dead.
ListEndJournal& SavedListFile::Ends(const pf::FolderItem& folder) {
  const pf::FolderItem own = OwnFile(folder);
  if (!ends_ || ends_->List().NativePath() != own.NativePath())
    ends_ = std::make_unique<ListEndJournal>(own);
  return *ends_;
}

ListEndJournal& SavedListFile::ReadEnds() {
  if (!readEnds_ || readEnds_->List().NativePath() != readFile_.NativePath())
    readEnds_ = std::make_unique<ListEndJournal>(readFile_);
  return *readEnds_;
}

// True also when `from` has no journal. A hard link keeps the old name as well, so the journal is
// still beside the list if the list's rename fails.
bool SavedListFile::LinkJournal(const pf::FolderItem& from, const pf::FolderItem& to) {
  const std::string source = ListEndJournal(from).File().NativePath();
  const std::string target = ListEndJournal(to).File().NativePath();
  // One left at the own name has no list beside it: it is void.
  if (unlink(target.c_str()) != 0 && errno != ENOENT) return false;
  struct stat st {};
  if (lstat(source.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && link(source.c_str(), target.c_str()) == 0;
}

std::string SavedListFile::Failure(const ListEndJournal& ends) {
  return ends.File().NativePath() + " (" + std::to_string(ends.LastErrorCode()) + ")";
}

bool SavedListFile::DropReadFile(std::string* failed) {
  if (readNumber_ < 0) return true;
  readEnds_.reset();
  bool ok = true;
  if (pf::FileIdentity::At(readFile_).Same(read_)) {
    ListEndJournal ends(readFile_);
    // The list goes before its journal: a crash in between leaves a void journal, while the other
    // order could bring ended items back.
    if (!readFile_.Delete()) {
      ok = false;
      if (failed) *failed = readFile_.NativePath();
    } else {
      ends.Remove();
    }
  }
  // The number is given back even when the delete failed.
  SavedListNumbers::Shared().Leave(readNumber_, holder_);
  readNumber_ = -1;
  readFile_ = pf::FolderItem();
  read_ = {};
  return ok;
}

bool SavedListFile::DeleteOwn(const pf::FolderItem& folder, std::string* failed) {
  const pf::FolderItem own = OwnFile(folder);
  bool ok = true;
  const pf::FileIdentity there = pf::FileIdentity::At(own);
  // The journal goes with the list, or alone when no list is left at the name.
  bool fold = !there.Known() && !own.Exists();
  // Only the file last known as this window's is deleted; another's list at the name keeps its
  // journal too.
  if (own_.Known() && there.Same(own_)) {
    if (!own.Delete()) {
      ok = false;
      if (failed) *failed = own.NativePath();
    } else {
      fold = true;
    }
  }
  ListEndJournal& ends = Ends(folder);
  if (fold && !ends.Remove() && ok) {
    ok = false;
    if (failed) *failed = Failure(ends);
  }
  own_ = {};
  // `failed` is passed on only while unused, so the first failure is the one reported.
  if (!Reading() && !DropReadFile(ok ? failed : nullptr)) ok = false;
  return ok;
}
