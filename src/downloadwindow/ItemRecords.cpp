/*
 * Keeps the fields of queue items, one packed record per item. Split sends a key of the form
 * "item#n" to the record of that item, found by its case-folded key, and every other key to
 * others_. In a record, `present` has one bit per field and `packed` holds the length and bytes of
 * each present field in ascending field order, so the two must change together. Changes to the
 * items are also passed to the totals in g_held, which all objects share.
 */
#include "downloadwindow/ItemRecords.h"

#include <atomic>

#include "platform/core/Exceptions.h"
#include "platform/core/PackedLength.h"

namespace {

// `item` is a view into the key that was split and lives no longer than that text.
struct FieldKey {
  std::string_view item;
  int field = -1;
};

// "item#n" with n written as the window writes it (no sign, no leading zero), below 25.
std::optional<FieldKey> Split(std::string_view key) {
  // The last "#" counts, so an item key may contain one itself: "a#b#7" is field 7 of "a#b".
  const size_t hash = key.rfind('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = key.substr(hash + 1);
  // Keys such as "a#07" or "a#" are no field keys and end up in others_; two digits at most also
  // keep n from overflowing.
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
    return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n >= ItemRecords::kFieldCount) return std::nullopt;
  return FieldKey{key.substr(0, hash), n};
}

// Where field `field` begins in the buffer (its length's first byte); counts the fields
// passed over in `walked`.
size_t Offset(uint32_t present, const std::string& packed, int field, uint64_t* walked = nullptr) {
  size_t at = 0;
  // Each round clears the lowest bit and skips one stored field. With fields 0, 7 and 9 present,
  // field 9 leaves two bits and so starts after two entries. For an absent field the result is the
  // place where it belongs.
  for (uint32_t below = present & ((1u << field) - 1); below; below &= below - 1) {
    const size_t length = pf::ReadLength(packed, at);
    at += length;
    if (walked) ++*walked;
  }
  return at;
}

// Atomic only so that a store made off the main thread cannot tear it.
struct Tally {
  std::atomic<int64_t> items{0};
  std::atomic<int64_t> urlBytes{0};
};
Tally g_held;

}  // namespace

ItemRecords::ItemRecords(const ItemRecords& other)
    : items_(other.items_),
      fields_(other.fields_),
      others_(other.others_),
      removalSteps_(other.removalSteps_) {
  // urlBytes_ is missing from the list above because Held adds it; copying it there too would
  // count it twice.
  Held(static_cast<int64_t>(items_.size()), other.urlBytes_);
}

ItemRecords::ItemRecords(ItemRecords&& other) noexcept
    : items_(std::move(other.items_)),
      fields_(other.fields_),
      urlBytes_(other.urlBytes_),
      others_(std::move(other.others_)),
      removalSteps_(other.removalSteps_) {
  // The destructor takes the size and urlBytes_ off the shared totals, so the emptied object must
  // hold none, or the moved items would be subtracted twice.
  other.items_.clear();
  other.fields_ = 0;
  other.urlBytes_ = 0;
}

ItemRecords& ItemRecords::operator=(const ItemRecords& other) {
  // The temporary copy counts itself in, and the move assignment then takes its share over.
  if (this != &other) *this = ItemRecords(other);
  return *this;
}

ItemRecords& ItemRecords::operator=(ItemRecords&& other) noexcept {
  if (this == &other) return *this;
  // Must run while items_ still has its old size: these items leave the totals, and the ones taken
  // over are already counted.
  Held(-static_cast<int64_t>(items_.size()), -urlBytes_);
  items_ = std::move(other.items_);
  fields_ = other.fields_;
  urlBytes_ = other.urlBytes_;
  others_ = std::move(other.others_);
  removalSteps_ = other.removalSteps_;
  other.items_.clear();
  other.fields_ = 0;
  other.urlBytes_ = 0;
  return *this;
}

ItemRecords::~ItemRecords() {
  g_held.items.fetch_sub(static_cast<int64_t>(items_.size()), std::memory_order_relaxed);
  g_held.urlBytes.fetch_sub(urlBytes_, std::memory_order_relaxed);
}

int64_t ItemRecords::HeldItems() {
  return g_held.items.load(std::memory_order_relaxed);
}

int64_t ItemRecords::HeldUrlBytes() {
  return g_held.urlBytes.load(std::memory_order_relaxed);
}

// Takes changes, not new totals. urlBytes_ is this object's own share, which the destructor gives
// back.
void ItemRecords::Held(int64_t items, int64_t urlBytes) {
  urlBytes_ += urlBytes;
  if (items) g_held.items.fetch_add(items, std::memory_order_relaxed);
  if (urlBytes) g_held.urlBytes.fetch_add(urlBytes, std::memory_order_relaxed);
}

const ItemRecords::Record* ItemRecords::Find(std::string_view itemKey) const {
  auto it = items_.find(pf::FoldAsciiCase(itemKey));
  return it == items_.end() ? nullptr : &it->second;
}

// The view points into the record and is good only until that record next changes. A field stored
// as empty text gives an empty view, not nullopt.
std::optional<std::string_view> ItemRecords::Field(std::string_view itemKey, int field) const {
  const Record* r = Find(itemKey);
  if (!r || field < 0 || field >= kFieldCount || !(r->present & (1u << field))) return std::nullopt;
  size_t at = Offset(r->present, r->packed, field);
  const size_t length = pf::ReadLength(r->packed, at);
  return std::string_view(r->packed).substr(at, length);
}

void ItemRecords::SetField(std::string_view itemKey, int field, std::string_view value) {
  // Checked before try_emplace, so a bad field number leaves no empty record behind.
  if (field < 0 || field >= kFieldCount) throw pf::OutOfBoundsException();
  const auto [slot, added] = items_.try_emplace(pf::FoldAsciiCase(itemKey));
  Record& r = slot->second;
  const uint32_t bit = 1u << field;
  size_t at = Offset(r.present, r.packed, field);
  // For an absent field `end` stays at `at` and the replace below inserts; otherwise the range
  // covers the old length and the old bytes.
  size_t end = at;
  size_t old = 0;
  if (r.present & bit) {
    old = pf::ReadLength(r.packed, end);
    end += old;
  } else {
    ++fields_;
  }
  // Built apart before the record is touched, so a value that views this same record is still
  // copied whole.
  std::string piece;
  pf::AppendLength(piece, value.size());
  piece.append(value);
  r.packed.replace(at, end - at, piece);
  r.present |= bit;
  // Only field 0 counts as URL bytes: a 26-byte URL in place of a 20-byte one adds 6.
  Held(added ? 1 : 0,
       field == 0 ? static_cast<int64_t>(value.size()) - static_cast<int64_t>(old) : 0);
}

// The field must be in range, as Split ensures for Remove. removalSteps_ grows by one for the
// lookup and by one for each field passed over.
bool ItemRecords::Erase(std::string_view itemKey, int field) {
  auto it = items_.find(pf::FoldAsciiCase(itemKey));
  ++removalSteps_;
  if (it == items_.end()) return false;
  Record& r = it->second;
  const uint32_t bit = 1u << field;
  if (!(r.present & bit)) return false;
  const size_t at = Offset(r.present, r.packed, field, &removalSteps_);
  size_t end = at;
  const size_t length = pf::ReadLength(r.packed, end);
  end += length;
  r.packed.erase(at, end - at);
  r.present &= ~bit;
  --fields_;
  const bool last = r.present == 0;
  // A record without fields is not kept. `r` is gone after this, so the length and `last` are
  // taken before.
  if (last) items_.erase(it);
  Held(last ? -1 : 0, field == 0 ? -static_cast<int64_t>(length) : 0);
  return true;
}

// Takes the bare item key, without "#n"; an unknown item is ignored, whereas Remove throws for a
// missing field.
void ItemRecords::RemoveItem(std::string_view itemKey) {
  auto it = items_.find(pf::FoldAsciiCase(itemKey));
  ++removalSteps_;
  if (it == items_.end()) return;
  const Record& r = it->second;
  size_t urlLength = 0;
  // Field 0, when present, is first in the buffer, so its length is read at 0.
  if (r.present & 1u) {
    size_t at = 0;
    urlLength = pf::ReadLength(r.packed, at);
  }
  fields_ -= static_cast<size_t>(std::popcount(r.present));
  items_.erase(it);
  Held(-1, -static_cast<int64_t>(urlLength));
}

bool ItemRecords::HasKey(std::string_view key) const {
  const auto k = Split(key);
  return k ? Field(k->item, k->field).has_value() : others_.HasKey(key);
}

std::string ItemRecords::Value(std::string_view key) const {
  const auto k = Split(key);
  if (!k) return others_.Value(key);
  const auto v = Field(k->item, k->field);
  if (!v) throw pf::KeyNotFoundException();
  return std::string(*v);
}

std::string ItemRecords::Lookup(std::string_view key, std::string fallback) const {
  const auto k = Split(key);
  if (!k) return others_.Lookup(key, std::move(fallback));
  const auto v = Field(k->item, k->field);
  return v ? std::string(*v) : std::move(fallback);
}

void ItemRecords::Value(std::string_view key, std::string_view value) {
  const auto k = Split(key);
  if (k)
    SetField(k->item, k->field, value);
  else
    others_.Value(key, std::string(value));
}

void ItemRecords::Remove(std::string_view key) {
  const auto k = Split(key);
  if (!k) {
    others_.Remove(key);
    return;
  }
  if (!Erase(k->item, k->field)) throw pf::KeyNotFoundException();
}

// Counts stored fields, not items: an item with three fields adds 3.
size_t ItemRecords::Count() const {
  return fields_ + others_.Count();
}

void ItemRecords::Clear() {
  removalSteps_ += items_.size();
  // Needs the size from before the clear; it also brings urlBytes_ to 0.
  Held(-static_cast<int64_t>(items_.size()), -urlBytes_);
  items_.clear();
  fields_ = 0;
  others_.Clear();
}
