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

void ItemRun::Forget() {
  phase_ = Phase::Idle;
  key_.clear();
  url_.clear();
  attempt_ = ItemAttempt();
  single_ = SingleEnd();
}

ItemRun::StartAnswer ItemRun::OnStart(bool byButton) const {
  if (phase_ == Phase::Idle) return StartAnswer::Start;
  return byButton ? StartAnswer::Stop : StartAnswer::None;
}
