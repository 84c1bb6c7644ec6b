#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct stat;

#include "platform/io/FolderItem.h"

// The keys of the items that left a saved list since the list was last written whole, kept
// beside it ("<list name>.ended") and synced at each end, so that an item's end is on disk at
// once and costs an append, however long the list. A read of the list drops these keys; the
// next whole write of the list holds the ends itself, and the journal goes.
//
// The journal names the versions of the list file it belongs to (device, inode, size and
// modification time). A journal beside another list (a crash after the list was put in
// place, before the journal went) or beside none is void. Each record carries a check, so a
// torn or damaged record is skipped. Nothing at the journal's name is followed or read unless
// it is a regular file of at most kMaxBytes.
class ListEndJournal {
 public:
  static constexpr int64_t kMaxBytes = 16 << 20;

  explicit ListEndJournal(pf::FolderItem listFile);
  ~ListEndJournal();
  ListEndJournal(const ListEndJournal&) = delete;
  ListEndJournal& operator=(const ListEndJournal&) = delete;

  const pf::FolderItem& List() const { return list_; }
  // The journal's own file.
  pf::FolderItem File() const;

  // Appends `keys` and syncs them; true once they are on disk, or when no list lies at the
  // name (nothing there to bring them back; they are kept for Expect, should a list being
  // written hold them). False when any step failed, or when the journal
  // would pass kMaxBytes or a key holds a line end: then what was written of them is cut off
  // again and the journal is as it was.
  bool Append(const std::vector<std::string>& keys);
  // How many appends wrote: a save that began before the last one may not hold its keys.
  uint64_t Appended() const { return appended_; }
  // The list is about to be replaced by the file of status `next`, written whole and not yet
  // in place, which may not hold every key here: the journal holds for it too, whichever
  // version a crash leaves. True also when there is no journal.
  bool Expect(const struct stat& next);
  // The list at the name has just been written whole in place, or deleted: the list's new
  // name is synced, then the journal goes. False when it could not be removed (it is void
  // beside the new list all the same).
  bool Fold();
  // The keys the journal holds for the list now at the name; none when there is no journal or
  // it is void, and none with LastErrorCode() set when something other than a journal lies at
  // the name or it is too long.
  std::unordered_set<std::string> Read();

  int LastErrorCode() const { return lastError_; }

 private:
  bool OpenForAppend(int folder, const std::string& identity);
  // Appends whole records and syncs them.
  bool Write(const std::string& bytes);
  bool Fail(int error);
  void Close();

  pf::FolderItem list_;
  std::string name_;  // the journal's file name
  int fd_ = -1;
  int64_t length_ = 0;  // the whole records written so far
  uint64_t appended_ = 0;
  std::unordered_set<std::string> pending_;  // ended while there was no list
  int lastError_ = 0;
};
