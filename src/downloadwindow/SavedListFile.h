#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "downloadwindow/ListEndJournal.h"
#include "downloadwindow/QueueBound.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"

namespace pf {
class SaveFile;
}

// One window's saved list, from the moment it is read until the window closes: the number it
// is saved under ("SDLlist_" + number in the preference folder, held in SavedListNumbers),
// the file being read (kept open until the read ends, so that a close finishes the read from
// the same bytes, never from whatever the name holds by then), which file under the number is
// this list's own (device and inode), the phase, and what waits for a read to end.
//
// A window made to read a list takes the list's number (SavedListNumbers::Reserve), so the
// list keeps its file. A list read under another number is moved to the own number as soon
// as it is opened when that name is free, so that from then on one file holds it: a kill at
// any moment leaves it whole, once. Where the
// move cannot be made, the list read keeps its number until the first save under the own
// number is on disk, and only then goes, if it is still the file read.
//
// The end journal of the list (the keys of the items that ended since the last full save)
// belongs here beside the own file: it follows the file in BeginRead's move, is read with
// the list, is folded at every full save (Written) to what ended during it, and goes with
// DeleteOwn. Nothing is journaled against a file at the own name that is not this list's.
class SavedListFile {
 public:
  enum class Phase { Idle, Reading, Applying, Finishing, Writing };

  // A long list is read this many bytes, and applied or written this many items, at most
  // between two turns of the loop; tests make them smaller.
  static inline int64_t SliceBytes = int64_t{1} << 20;
  static inline size_t SliceItems = 65536;

  // The own number, handed out by the registry; `holder` stands for the window there.
  void Open(const void* holder);
  // The window has closed: its numbers are left to the registry.
  void Close();
  int32_t Number() const { return number_; }
  pf::FolderItem OwnFile(const pf::FolderItem& folder) const;

  Phase CurrentPhase() const { return phase_; }
  void SetPhase(Phase phase) { phase_ = phase; }
  // Read, applied or finished: what reaches the window meanwhile waits.
  bool Reading() const {
    return phase_ == Phase::Reading || phase_ == Phase::Applying || phase_ == Phase::Finishing;
  }

  // ---- Reading

  // Opens list `number` of `folder` and claims it: false when there is no such file or
  // another holds it. Answers the read's generation in `read`.
  bool BeginRead(const pf::FolderItem& folder, const std::string& number, uint64_t* read);
  // The read `read` is still the one under way.
  bool Current(uint64_t read) const { return read == reads_; }
  // A close takes the read over: the one under way gives up at its next turn, and the file
  // is read from its start again, through the same open stream.
  void TakeOver();
  // The keys the list's journal held when the read began: they have ended.
  const std::unordered_set<std::string>& EndedKeys() const { return ended_; }
  // What came into the list after it was last written whole, as the journal held it when the
  // read began, in the order it came.
  const std::vector<ListEndJournal::Arrival>& Arrivals() const { return arrived_; }
  // The ends the journal held with a line not yet marked told, as the read began.
  const std::vector<ListEndJournal::EndLine>& Untold() const { return untold_; }
  // Why the journal could not be read or moved with the list; empty when it could.
  std::string TakeJournalError() { return std::exchange(journalError_, {}); }
  // Appends the next slice of at most `bytes` to Text(); false at the end of the file.
  bool ReadSlice(int64_t bytes);
  int64_t Length() const;
  std::string& Text() { return text_; }
  // The read is over: the stream closes and what it read is freed.
  void EndRead();

  // ---- What waits for the read

  void Hold(std::function<void()> step) { waiting_.push_back(std::move(step)); }
  std::vector<std::function<void()>> TakeWaiting();
  size_t WaitingCount() const { return waiting_.size(); }
  // What the batches among the waiting steps would queue.
  QueueBound::Size& HeldBack() { return heldBack_; }
  void AskStart() { startAsked_ = true; }
  bool TakeStart() { return std::exchange(startAsked_, false); }

  // ---- Writing

  // A save or a deletion begins: a sliced save under way becomes stale.
  uint64_t BeginWrite() { return ++saves_; }
  bool CurrentWrite(uint64_t save) const { return save == saves_; }
  // The own file, to be written now. When its name holds a file that is not this list's (a
  // list not yet read), the list moves to a new number first: nothing is written over it.
  pf::FolderItem WriteTarget(const pf::FolderItem& folder);
  // The full save to `file` that WriteTarget named begins: the ends journaled so far are
  // in it.
  void NoteEnds(const pf::FolderItem& file);
  // The full save is written, not yet in place, and its status is `next`: when items ended
  // meanwhile, the journal holds for that version too. False, with `failed` naming the
  // journal, when it could not (the save must not go in place).
  bool ExpectEnds(pf::SaveFile& out, std::string* failed);
  // A full save of the list is in place at `file`: the journal is folded into it, keeping
  // what ended while it was written. False, with `failed`, when the journal could not be.
  bool Written(const pf::FolderItem& file, std::string* failed);
  // What became of ended keys: written to the journal (synced in the background); not, as
  // the own name holds no list of this window's to journal for; not, as they are too many
  // for a journal (the list is to be written whole); not, as a write failed (`failed` names
  // the journal).
  enum class EndRecord { Journaled, NotJournaled, TooLong, Failed };
  // The items of `keys` ended (or were removed): their keys go to the own list's journal.
  // With `line`, the one key's end is journaled with what its history line says.
  EndRecord Ended(const pf::FolderItem& folder, const std::vector<std::string>& keys,
                  std::string* failed, const ListEndJournal::EndLine* line = nullptr);
  // The line of `key`'s end is written: marked so in the journal it is in (the one of the
  // list being read while it is read).
  bool Told(const pf::FolderItem& folder, const std::string& key);
  // `arrivals` came into the window's queue (or wait for the list being read): they go to the
  // journal of the list on disk, synced, the one being read while it is read. NotJournaled
  // when there is no list of this window's to journal for (the list is to be written whole).
  EndRecord Arrived(const pf::FolderItem& folder,
                    const std::vector<ListEndJournal::Arrival>& arrivals, std::string* failed);
  // Deletes the own file, and a list read that still waits to go, when they are still this
  // list's. False, with `failed` naming the file, when a deletion failed.
  bool DeleteOwn(const pf::FolderItem& folder, std::string* failed);

 private:
  // True when `own` (the own number's name) holds a file that is not this list's: another's
  // list, a link, anything but the file this list wrote or read.
  bool HoldsAnother(const pf::FolderItem& own) const;
  // The list read that stayed under its number goes, if it is still the file read.
  bool DropReadFile(std::string* failed);
  // The journal of the own file under the current number.
  ListEndJournal& Ends(const pf::FolderItem& folder);
  // The journal of the list read that stayed under its number, open for the whole read.
  ListEndJournal& ReadEnds();
  // Moves list `from`'s journal to `to`'s name ahead of the list, keeping the old one until
  // the list has moved: a crash leaves each version of the list beside its journal.
  static bool LinkJournal(const pf::FolderItem& from, const pf::FolderItem& to);
  static std::string Failure(const ListEndJournal& ends);

  const void* holder_ = nullptr;
  int32_t number_ = 0;
  pf::FileIdentity own_;  // the file under the own number that is this list's
  Phase phase_ = Phase::Idle;
  uint64_t reads_ = 0;
  uint64_t saves_ = 0;
  std::unique_ptr<pf::BinaryStream> stream_;
  std::string text_;
  // A list read that could not be moved to the own number: its name and identity.
  pf::FolderItem readFile_;
  long long readNumber_ = -1;
  pf::FileIdentity read_;
  std::vector<std::function<void()>> waiting_;
  QueueBound::Size heldBack_;
  bool startAsked_ = false;
  std::unique_ptr<ListEndJournal> ends_;
  std::unique_ptr<ListEndJournal> readEnds_;
  uint64_t endsBefore_ = 0;             // the journal's appends when the full save under way began
  ListEndJournal::Position endsSince_;  // and where the journal stood then
  std::unordered_set<std::string> ended_;
  std::vector<ListEndJournal::Arrival> arrived_;
  std::vector<ListEndJournal::EndLine> untold_;
  std::string journalError_;
};
