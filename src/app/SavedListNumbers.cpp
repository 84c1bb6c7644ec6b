#include "app/SavedListNumbers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "app/myglobal.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "prefs/PreferenceFolder.h"

namespace {

// Numbers above this are ignored in names: a huge one costs nothing and opens nothing.
constexpr double kLargestNumber = 9.0e18;

}  // namespace

SavedListNumbers& SavedListNumbers::Shared() {
  static SavedListNumbers numbers;
  return numbers;
}

int32_t SavedListNumbers::Take(const void* holder) {
  if (const long long r = std::exchange(reserved_, 0);
      r > 0 && r <= std::numeric_limits<int32_t>::max() && !held_.count(r)) {
    held_[r] = holder;
    unread_.erase(r);
    myglobal::g_SDLwindowCount = std::max(myglobal::g_SDLwindowCount, static_cast<int32_t>(r));
    return static_cast<int32_t>(r);
  }
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  int32_t n = myglobal::g_SDLwindowCount;
  for (;;) {
    // Past the largest number a start reads back, the lowest free one: a number of this run
    // that is free again has no list, or its file would be there.
    n = n >= std::numeric_limits<int32_t>::max() || n < 0 ? 1 : n + 1;
    if (held_.count(n) || unread_.count(n)) continue;
    // A list written since the last look (a closed window's) is not yet read either.
    if (folder && folder.Child(std::string(kPrefix) + std::to_string(n)).Exists()) continue;
    break;
  }
  myglobal::g_SDLwindowCount = n;
  held_[n] = holder;
  return n;
}

bool SavedListNumbers::Claim(long long number, const void* holder) {
  const auto it = held_.find(number);
  if (it != held_.end() && it->second != holder) return false;
  held_[number] = holder;
  unread_.erase(number);
  return true;
}

void SavedListNumbers::Leave(long long number, const void* holder) {
  const auto it = held_.find(number);
  if (it != held_.end() && it->second == holder) held_.erase(it);
}

const void* SavedListNumbers::Holder(long long number) const {
  const auto it = held_.find(number);
  return it == held_.end() ? nullptr : it->second;
}

std::vector<long long> SavedListNumbers::Unclaimed(const pf::FolderItem& folder) {
  std::set<long long> numbers;
  for (const pf::FolderItem& item : folder.Items()) {
    const std::string name = item.Name();
    if (name.size() <= kPrefix.size() || !pf::StartsWithText(name, kPrefix)) continue;
    // Only the list itself: its end journal ("SDLlist_1.ended") and other files beside it
    // are no list.
    const std::string digits = name.substr(kPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const double v = pf::Val(digits);
    if (v >= 0 && v < kLargestNumber) numbers.insert(static_cast<long long>(v));
  }
  std::vector<long long> free;
  for (long long n : numbers) {
    if (held_.count(n)) continue;
    unread_.insert(n);
    free.push_back(n);
  }
  return free;
}

void SavedListNumbers::Reset() {
  held_.clear();
  unread_.clear();
  reserved_ = 0;
}
