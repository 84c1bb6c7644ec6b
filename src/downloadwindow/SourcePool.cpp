/*
 * Hands a fixed set of slots to callers in order of arrival. A claim runs its callback inside the
 * call while a slot is free and the line is empty; otherwise the callback is queued, and a release
 * posts a later call that serves the queue.
 */
#include "downloadwindow/SourcePool.h"

#include <algorithm>
#include <utility>

SourcePool::SourcePool(int slots) : busy_(static_cast<size_t>(std::max(slots, 0)), false) {}

int SourcePool::LowestFree() const {
  for (size_t i = 0; i < busy_.size(); ++i)
    if (!busy_[i]) return static_cast<int>(i);
  return -1;
}

uint64_t SourcePool::Claim(Grant grant) {
  const uint64_t ticket = nextTicket_++;
  const int slot = waiting_.empty() ? LowestFree() : -1;  // no overtaking the line
  if (slot < 0) {
    waiting_.push_back({ticket, std::move(grant)});
    return ticket;
  }
  // Marked before the grant runs, so a claim from inside it takes another slot.
  busy_[static_cast<size_t>(slot)] = true;
  grant(slot);
  return ticket;
}

void SourcePool::Release(int slot) {
  if (slot < 0 || slot >= Slots() || !busy_[static_cast<size_t>(slot)]) return;
  busy_[static_cast<size_t>(slot)] = false;
  if (!waiting_.empty())
    pf::Post(
        life_, [this] { HandOver(); }, "SourcePool");
}

void SourcePool::HandOver() {
  // Loops because several slots may have come free before this turn; a later posted call may then
  // find nobody waiting.
  while (!waiting_.empty()) {
    const int slot = LowestFree();
    if (slot < 0) return;
    // Taken out of the line before it runs, since the grant may itself claim or cancel and so
    // change the deque.
    Waiter next = std::move(waiting_.front());
    waiting_.pop_front();
    busy_[static_cast<size_t>(slot)] = true;
    // The grant may close the window, and the pool with it.
    const std::weak_ptr<void> alive = life_.Watch();
    next.grant(slot);
    if (alive.expired()) return;
  }
}

void SourcePool::Cancel(uint64_t ticket) {
  std::erase_if(waiting_, [ticket](const Waiter& w) { return w.ticket == ticket; });
}

void SourcePool::AbortAll() {
  life_.Renew();
  waiting_.clear();
  std::fill(busy_.begin(), busy_.end(), false);
}

bool SourcePool::Busy(int slot) const {
  return slot >= 0 && slot < Slots() && busy_[static_cast<size_t>(slot)];
}
