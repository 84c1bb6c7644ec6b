#pragma once

#include <cstdint>
#include <string_view>

// What the queues of every download window may hold in all, so that no sender, however many
// messages it sends, can fill the memory: kItems URLs taking kBytes, each URL counted as its
// bytes and kItemCost more. A batch that would go past it is refused whole, before anything
// of it is made or queued. Main thread only.
namespace QueueBound {

inline constexpr int64_t kItems = 4'000'000;
inline constexpr int64_t kBytes = int64_t{1} << 30;
inline constexpr int64_t kItemCost = 64;
inline constexpr std::string_view kRefusedText =
    "キューの合計が400万件またはメモリ1 GiBを超えるため、登録しませんでした: ";

struct Size {
  int64_t items = 0;
  int64_t bytes = 0;
};

// The bound in force; tests make it smaller.
inline Size Limit{kItems, kBytes};

// What the queues hold now, as the bound counts it.
Size Held();

// What a batch would add: a line one URL, a sequence line (with `expand`) its expansion. The
// count stops once it is past the bound.
Size OfBatch(std::string_view text, bool expand);

// True when the batch keeps the queues, and the batches `waiting` to be queued, within the
// bound; else the error log names `where` and the user is told (IntakeRefusals), and the answer
// is false. `measured`, when given, receives what the batch adds.
bool Admit(std::string_view text, bool expand, std::string_view where, Size waiting = {},
           Size* measured = nullptr);

}  // namespace QueueBound
