#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "platform/io/FolderItem.h"

// The numbers of the saved window lists "SDLlist_" + n in the preference folder, each with at
// most one holder: an open window holds its own number, a window reading a list holds that
// list's number until the file has gone, and a list on disk that nobody holds is a list not
// yet read. New window numbers come from here: above every number handed out in this run
// and clear of all three, so that no window ever writes over a list that is still to be read.
// Past INT32_MAX they start again at the lowest free number: every number handed out is one
// a start reads back (1 to INT32_MAX).
class SavedListNumbers {
 public:
  static constexpr std::string_view kPrefix = "SDLlist_";

  static SavedListNumbers& Shared();

  // A new number for `holder`: the reserved one when it is free, else the next one.
  int32_t Take(const void* holder);
  // The next window made is made to read list `number`, which it takes as its own when
  // nobody holds it: the list keeps its file from the read to the next write.
  void Reserve(long long number) { reserved_ = number; }
  void Unreserve() { reserved_ = 0; }
  // `holder` claims list `number` to read it: false when another holds it.
  bool Claim(long long number, const void* holder);
  // `holder` holds `number` no longer (its window closed, or the list's file went). A file
  // left under it is a list not yet read.
  void Leave(long long number, const void* holder);
  // Who holds `number`; nullptr when nobody does.
  const void* Holder(long long number) const;
  // The lists in `folder` that nobody holds, ascending. Remembered as not yet read: no new
  // window takes one of these numbers, even once its file is gone.
  std::vector<long long> Unclaimed(const pf::FolderItem& folder);

  // For the tests and the end of a run: nothing held, nothing handed out.
  void Reset();

 private:
  std::map<long long, const void*> held_;
  std::set<long long> unread_;
  long long reserved_ = 0;
};
