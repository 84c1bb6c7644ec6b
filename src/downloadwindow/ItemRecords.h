#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Dictionary.h"
#include "platform/core/PackedLength.h"

// The settings records of a window's items, held item by item. The window names a field by
// the key itemKey + "#" + n (n from 0 to 24), as a dictionary would; here an item's present
// fields share one packed buffer, so a long queue costs a few hundred bytes an item, and an
// item goes at once whatever the queue's length. Keys compare without regard to ASCII case.
// A key of any other form is kept aside as it is.
class ItemRecords {
 public:
  static constexpr int kFieldCount = 25;

  ItemRecords() = default;
  ItemRecords(const ItemRecords& other);
  ItemRecords(ItemRecords&& other) noexcept;
  ItemRecords& operator=(const ItemRecords& other);
  ItemRecords& operator=(ItemRecords&& other) noexcept;
  ~ItemRecords();

  // What every store of the process holds, for the bound on all queues: the items, and the
  // bytes of their URLs (field 0). Main thread only, as the stores' changes are.
  static int64_t HeldItems();
  static int64_t HeldUrlBytes();

  bool HasKey(std::string_view key) const;
  // Raises KeyNotFoundException for a missing key.
  std::string Value(std::string_view key) const;
  // The value, or `fallback` when the key is missing.
  std::string Lookup(std::string_view key, std::string fallback) const;
  void Value(std::string_view key, std::string_view value);
  // Raises KeyNotFoundException for a missing key.
  void Remove(std::string_view key);
  // The keys stored.
  size_t Count() const;
  void Clear();

  // The same by item and field number.
  std::optional<std::string_view> Field(std::string_view itemKey, int field) const;
  void SetField(std::string_view itemKey, int field, std::string_view value);
  // The item's present fields in field order, found with one look-up: visit(field, value).
  template <class Visit>
  void ForEachField(std::string_view itemKey, Visit&& visit) const;
  bool HasItem(std::string_view itemKey) const { return Find(itemKey) != nullptr; }
  // The item's fields, all at once; absent ones are skipped.
  void RemoveItem(std::string_view itemKey);
  size_t ItemCount() const { return items_.size(); }
  // Room for `items` items in all, made at once rather than as the store grows.
  void Reserve(size_t items) { items_.reserve(items); }

  // The records and fields removals have gone through since the store was made: what a
  // removal costs, counted rather than timed.
  uint64_t RemovalSteps() const { return removalSteps_; }

 private:
  // Bit n tells field n is present; the present fields follow each other in field order,
  // each as its length (7 bits a byte, low first) and its bytes.
  struct Record {
    uint32_t present = 0;
    std::string packed;
  };

  const Record* Find(std::string_view itemKey) const;
  // Removes the field; false when it was absent.
  bool Erase(std::string_view itemKey, int field);

  // Moves this store's share of the process's tally by the items and URL bytes given.
  void Held(int64_t items, int64_t urlBytes);

  std::unordered_map<std::string, Record> items_;
  size_t fields_ = 0;
  int64_t urlBytes_ = 0;
  pf::DictionaryOf<std::string> others_;
  uint64_t removalSteps_ = 0;
};

template <class Visit>
void ItemRecords::ForEachField(std::string_view itemKey, Visit&& visit) const {
  const Record* r = Find(itemKey);
  if (!r) return;
  size_t at = 0;
  for (uint32_t left = r->present; left; left &= left - 1) {
    const size_t length = pf::ReadLength(r->packed, at);
    visit(std::countr_zero(left), std::string_view(r->packed).substr(at, length));
    at += length;
  }
}
