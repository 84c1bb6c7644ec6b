/*
 * Keeps the current item's identity apart from its phase: taking an item leaves the phase as it
 * was.
 */
#include "downloadwindow/ItemRun.h"

void ItemRun::Take(const std::string& key, const std::string& url) {
  if (key != key_) {
    // Nothing of another item's tries or end reaches this one.
    attempt_ = ItemAttempt();
    single_ = SingleEnd();
  }
  key_ = key;
  url_ = url;
}

void ItemRun::Enter(Phase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  if (follow_) follow_();
}

void ItemRun::Forget() {
  key_.clear();
  url_.clear();
  attempt_ = ItemAttempt();
  single_ = SingleEnd();
  // Comes last, so a follower called from here finds the key, URL and tries already cleared.
  Enter(Phase::Idle);
}

ItemRun::StartAnswer ItemRun::OnStart(bool byButton) const {
  if (phase_ == Phase::Idle) return StartAnswer::Start;
  return byButton ? StartAnswer::Stop : StartAnswer::None;
}
