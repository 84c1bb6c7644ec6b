#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/core/Post.h"

// The slots of a window's page-source sockets (SoceGetHTTPSocket1(0..9)). A fetch claims the
// lowest free slot at once; when every slot is busy it waits in line, without polling, and
// is handed the next slot that is released, on a later loop turn. Closing the window aborts
// the line: no waiting fetch is handed a slot afterwards.
class SourcePool {
 public:
  using Grant = std::function<void(int slot)>;

  explicit SourcePool(int slots = 10);

  // Claims a slot for `grant`: at once (inside the call) when one is free, else when one is
  // released. Returns a ticket for Cancel.
  uint64_t Claim(Grant grant);
  // Frees `slot`; the oldest waiting fetch gets it on a later loop turn.
  void Release(int slot);
  // Withdraws a waiting fetch (no effect once it has its slot).
  void Cancel(uint64_t ticket);
  // The window closes: every waiting fetch is dropped and every slot is free.
  void AbortAll();

  bool Busy(int slot) const;
  int Slots() const { return static_cast<int>(busy_.size()); }
  int Waiting() const { return static_cast<int>(waiting_.size()); }

 private:
  struct Waiter {
    uint64_t ticket;
    Grant grant;
  };
  int LowestFree() const;
  void HandOver();

  std::vector<bool> busy_;
  std::deque<Waiter> waiting_;
  uint64_t nextTicket_ = 1;
  pf::Lifetime life_;  // renewed by AbortAll: hand-overs posted before it are dropped
};
