/*
 * Decides whether a batch may be queued by measuring it first: the present holdings come from
 * ItemRecords, the text is sized line by line without queueing anything, and the two are compared
 * with Limit. On refusal Admit logs the numbers and shows the user the first line. Nothing is
 * reserved here, so a batch admitted but not yet queued must be passed in `waiting` at the next
 * check.
 */
#include "downloadwindow/QueueBound.h"

#include <string>

#include "app/IntakeRefusals.h"
#include "app/LogModule.h"
#include "app/TextConversion.h"
#include "app/URLBatch.h"
#include "downloadwindow/ItemRecords.h"
#include "downloadwindow/QueueHooks.h"
#include "http/Url.h"
#include "platform/text/Bytes.h"

namespace QueueBound {

namespace {

// Subtracts from the limit instead of adding to `held`, so a huge `more` cannot overflow. Reaching
// the bound exactly is allowed: under the default limit, with 3,999,999 items held, one more fits
// and two do not.
bool Within(const Size& held, const Size& more) {
  return more.items <= Limit.items - held.items && more.bytes <= Limit.bytes - held.bytes;
}

}  // namespace

Size Held() {
  const int64_t items = ItemRecords::HeldItems();
  return {items, ItemRecords::HeldUrlBytes() + items * kItemCost};
}

Size OfBatch(std::string_view text, bool expand) {
  const QueueHooks::SequenceSizer& sizer = QueueHooks::CurrentSequenceSizer();
  Size size;
  for (const std::string& raw : URLBatch::Lines(text)) {
    const std::string line = pf::Trim(myglobal::MG_textcon(raw));
    if (line.empty()) continue;
    // Without a sizer, or when it answers nullopt, the line counts as one URL.
    if (const auto s = expand && sizer ? sizer(line) : std::nullopt) {
      size.items += s->urls;
      size.bytes += s->bytes + s->urls * kItemCost;
    } else {
      size.items += 1;
      size.bytes += static_cast<int64_t>(line.size()) + kItemCost;
    }
    // The size returned is then partial, but already too big even for empty queues.
    if (!Within({}, size)) break;
  }
  return size;
}

bool Admit(std::string_view text, bool expand, std::string_view where, Size waiting,
           Size* measured) {
  Size held = Held();
  held.items += waiting.items;
  held.bytes += waiting.bytes;
  const Size batch = OfBatch(text, expand);
  if (measured) *measured = batch;
  if (Within(held, batch)) return true;
  // Blank lines are skipped as in OfBatch, so the line shown is one that was counted.
  std::string first;
  for (const std::string& raw : URLBatch::Lines(text)) {
    first = pf::Trim(myglobal::MG_textcon(raw));
    if (!first.empty()) break;
  }
  const std::string shown = myglobal::IntakeRefusals::Head(http::RemoveUserInfoInText(first), 100);
  // The count of a batch stops past the bound: "at least" then.
  LogModule::MG_ErrorLogPrint("Queue Error - " + std::string(where) + " a batch of " +
                              (Within({}, batch) ? "" : "at least ") + std::to_string(batch.items) +
                              " URLs (" + std::to_string(batch.bytes) +
                              " bytes) was not queued: the queues, " + "holding " +
                              std::to_string(held.items) + " URLs (" + std::to_string(held.bytes) +
                              " bytes), may hold " + std::to_string(Limit.items) + " URLs or " +
                              std::to_string(Limit.bytes) + " bytes in all: " + shown);
  myglobal::IntakeRefusals::Refuse(std::string(kRefusedText) + shown);
  return false;
}

}  // namespace QueueBound
