#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct stat;

#include "downloadwindow/BackgroundSync.h"
#include "platform/io/FolderItem.h"

// What happened to a saved list since it was last written whole, kept beside it ("<list
// name>.ended"), so that an item's end or arrival is on disk at once and costs an append,
// however long the list: the keys of the items that left it, and the items (or batches held
// for a list being read) that came into it, in the order they came. An end's append is a
// write: in the page cache at once, so a killed process loses none, and synced in the
// background (BackgroundSync), so a power cut may lose the last moment's ends, never a list.
// An arrival's append is synced before it returns: its sender may be told it was taken. A read
// of the list adds the arrivals and drops the ended keys; each whole write of the list folds
// the journal to what came and ended after that write began.
//
// The journal names the versions of the list file it belongs to (device, inode, size and
// modification time). A journal beside another list (a crash after the list was put in
// place, before the journal was folded) or beside none is void. Each record carries a check,
// so a torn or damaged record is skipped. Nothing at the journal's name is followed or read
// unless it is a regular file of at most kMaxBytes.
class ListEndJournal {
 public:
  static constexpr int64_t kMaxBytes = 16 << 20;
  // A batch longer than this is refused (EFBIG): the list written whole costs less than
  // a journal that long costs every read, and the journal stays far below kMaxBytes. Tests
  // make it smaller.
  static inline int64_t BatchBytes = 1 << 20;

  // Where the journal stood: what a fold keeps is what came after it.
  struct Position {
    uint64_t file = 0;  // which journal file was open (0: none)
    int64_t length = 0;
  };

  // What came into the list: one item, as its line in the list holds it, or a batch of URLs
  // held for a list being read, as it was handed over (read again once the list is in), or
  // the mark that batch `id` has been read (its items are the records beside it), or an item
  // changed since it came (a URL translated at its start): its line replaces the one of its key.
  struct Arrival {
    enum class Kind { Item, Batch, Done, Changed };
    Kind kind = Kind::Item;
    std::string text;
    std::string referer;  // a batch's
    bool translateNow = false;
    std::string id;  // a batch's, or the one read
    bool operator==(const Arrival&) const = default;
  };

  // An end with what its history line says, and where each history file it goes to ended
  // when the end was recorded: the line is in such a file if it was written there at all.
  struct EndLine {
    struct History {
      std::string file;  // the history file's name
      int64_t at = 0;
      bool operator==(const History&) const = default;
    };
    std::string key;
    std::vector<std::string> fields;  // result, URL, file name, size, comment
    std::vector<History> histories;
    bool operator==(const EndLine&) const = default;
  };

  // All the journal holds for the list now at the name.
  struct Contents {
    std::unordered_set<std::string> ended;
    std::vector<Arrival> arrived;  // in the order they came
    std::vector<EndLine> untold;   // ends recorded with their line and never marked told
  };

  explicit ListEndJournal(pf::FolderItem listFile);
  ~ListEndJournal();
  ListEndJournal(const ListEndJournal&) = delete;
  ListEndJournal& operator=(const ListEndJournal&) = delete;

  const pf::FolderItem& List() const { return list_; }
  // The journal's own file.
  pf::FolderItem File() const;

  // Appends `keys`; true once they are written (a sync follows in the background), or when
  // no list lies at the name (nothing there to bring them back; they are kept for Expect,
  // should a list being written hold them). False when any step failed or a sync of an
  // earlier append did, when the batch passes BatchBytes or the journal would pass kMaxBytes
  // (EFBIG), or when a key holds a line end: then what was written of them is cut off again
  // and the journal is as it was.
  bool Append(const std::vector<std::string>& keys);
  // Appends the end of `line.key` with its line, as Append does a key.
  bool AppendEnd(const EndLine& line);
  // The line of `key`'s end has been written: it is not written again.
  bool Told(const std::string& key);
  // Appends `arrivals` and syncs them: true once they are on disk. False with ENOENT when no
  // list lies at the name (a journal there would be void: the list is to be written whole),
  // and as Append says otherwise.
  bool Arrive(const std::vector<Arrival>& arrivals);
  // How many appends wrote: a save that began before the last one may not hold its keys.
  uint64_t Appended() const { return appended_; }
  Position Now() const { return {fd_ ? opened_ : 0, length_}; }
  // The list is about to be replaced by the file of status `next`, written whole and not yet
  // in place, which may not hold every key here: the journal holds for it too, whichever
  // version a crash leaves. The arrivals before `held` (a position of the open journal)
  // are in it and do not count for it. True also when there is no journal.
  bool Expect(const struct stat& next, Position held);
  bool Expect(const struct stat& next) { return Expect(next, Position()); }
  // The list at the name has just been written whole in place, by a save that began at
  // `since`: the journal becomes one for that version alone, holding the keys appended after
  // `since` (a superset when another journal file was open then). Made in a file of its own
  // and renamed over the old one, so a crash leaves either; left open for the next append.
  bool Fold(Position since);
  // The list at the name has just been deleted, or moved away: its name is synced, then the
  // journal goes. False when it could not be removed (it is void beside another list all the
  // same).
  bool Remove();
  // The keys the journal holds for the list now at the name; none when there is no journal or
  // it is void, and none with LastErrorCode() set when something other than a journal lies at
  // the name or it is too long.
  std::unordered_set<std::string> Read();
  // The same with the arrivals.
  Contents ReadAll();

  int LastErrorCode() const { return lastError_; }
  // The last failure was a refusal past BatchBytes or kMaxBytes, not a failed step.
  bool PastBoundRefused() const { return pastBound_; }

 private:
  bool OpenForAppend(int folder, const std::string& identity);
  // The journal open for an append, opened when it is not; `noList` when there is no list.
  bool Ready(bool* noList);
  // Appends the records `bytes` of the ends of `keys` (kept for a list not yet written).
  bool AppendEnds(const std::string& bytes, const std::vector<std::string>& keys);
  // Appends whole records.
  bool Write(const std::string& bytes);
  bool Fail(int error);
  bool PastBound();
  void Close();
  // Takes `fd` as the open journal, of `length` bytes whole, and has it and `folder` synced.
  void Opened(int fd, int64_t length, int folder);

  pf::FolderItem list_;
  std::string name_;  // the journal's file name
  std::string path_;  // and its path
  dev_t dev_ = 0;     // the open journal's identity
  ino_t ino_ = 0;
  std::shared_ptr<BackgroundSync::File> fd_;
  uint64_t opened_ = 0;  // which journal file is open
  int64_t length_ = 0;   // the whole records written so far
  uint64_t appended_ = 0;
  std::unordered_set<std::string> pending_;  // ended while there was no list
  int lastError_ = 0;
  bool pastBound_ = false;
};
