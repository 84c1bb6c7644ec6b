#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

namespace pf {

// Folds ASCII letters only: keys are byte strings and non-ASCII bytes must stay exact.
std::string FoldAsciiCase(std::string_view key);

// String keys compared without regard to ASCII letter case, kept in insertion order.
// A key keeps the spelling it was first stored with; storing it again under another case
// replaces the value in place.
template <class V>
class DictionaryOf {
 public:
  size_t Count() const { return entries_.size(); }

  bool HasKey(std::string_view key) const { return index_.count(FoldAsciiCase(key)) != 0; }

  // Raises KeyNotFoundException for a missing key.
  const V& Value(std::string_view key) const {
    auto it = index_.find(FoldAsciiCase(key));
    if (it == index_.end()) throw KeyNotFoundException();
    return entries_[it->second].second;
  }

  // The value, or `fallback` when the key is missing.
  V Lookup(std::string_view key, V fallback) const {
    auto it = index_.find(FoldAsciiCase(key));
    return it == index_.end() ? std::move(fallback) : entries_[it->second].second;
  }

  void Value(std::string_view key, V value) {
    std::string folded = FoldAsciiCase(key);
    auto it = index_.find(folded);
    if (it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(std::move(folded), entries_.size());
    entries_.emplace_back(std::string(key), std::move(value));
  }

  // Raises KeyNotFoundException for a missing key.
  void Remove(std::string_view key) {
    auto it = index_.find(FoldAsciiCase(key));
    if (it == index_.end()) throw KeyNotFoundException();
    size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& slot : index_) {
      if (slot.second > at) --slot.second;
    }
  }

  // Entry `i` (from 0) in insertion order; OutOfBoundsException outside.
  const std::string& Key(int i) const { return At(i).first; }
  const V& Value(int i) const { return At(i).second; }

  void Clear() {
    entries_.clear();
    index_.clear();
  }

 private:
  const std::pair<std::string, V>& At(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= entries_.size()) throw OutOfBoundsException();
    return entries_[static_cast<size_t>(i)];
  }

  std::vector<std::pair<std::string, V>> entries_;
  std::unordered_map<std::string, size_t> index_;
};

using Dictionary = DictionaryOf<Variant>;

}  // namespace pf
