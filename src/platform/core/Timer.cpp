#include "platform/core/Timer.h"

#include <QTimer>

#include "platform/core/CatchAtEnd.h"

namespace pf {

Timer::Timer() : timer_(std::make_unique<QTimer>()) {
  // Always single-shot underneath: a repeating timer re-arms itself in Fire, which is what
  // makes a new Period act at the next arming.
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer_.get(), &QTimer::timeout, [this] { Fire(); });
}

Timer::~Timer() {
  *alive_ = false;
  timer_->stop();
  QObject::disconnect(timer_.get(), nullptr, nullptr, nullptr);
  // Destroyed from inside its own Action: the QTimer is still emitting timeout, so it must
  // not be deleted under it.
  if (inAction_) timer_.release()->deleteLater();
}

void Timer::SetMode(int mode) {
  mode_ = (mode == kSingle || mode == kMultiple) ? mode : kOff;
  Arm();
}

void Timer::Reset() {
  Arm();
}

void Timer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Arm();
}

void Timer::Arm() {
  if (mode_ == kOff || !enabled_) {
    timer_->stop();
    return;
  }
  timer_->start(period_);
}

void Timer::Fire() {
  if (mode_ == kOff || !enabled_) return;
  if (mode_ == kSingle) {
    mode_ = kOff;
  } else {
    Arm();  // keep the cadence even while a slow Action runs
  }
  if (inAction_) return;
  std::shared_ptr<bool> alive = alive_;
  inAction_ = true;
  try {
    CatchAtEnd("Timer", "Action", [this] { Event_Action(); });
  } catch (...) {
    // Nothing may cross Qt; a thread being killed unwinds at its next Sleep or Yield.
  }
  if (*alive) inAction_ = false;
}

void Timer::Event_Action() {
  if (Action) {
    // A copy: the Action may rebind or destroy the timer.
    std::function<void()> action = Action;
    action();
  }
}

}  // namespace pf
