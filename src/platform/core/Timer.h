#pragma once

#include <functional>
#include <memory>

class QTimer;

namespace pf {

// A loop timer. Mode 0 is off, 1 fires once, 2 fires every Period milliseconds.
// - Setting Mode 1 or 2 arms the timer and restarts the countdown, even when already armed.
// - A new Period takes effect at the next arming (a repeating timer re-arms at each firing).
// - A Mode-1 timer is back at Mode 0 before its Action runs.
// - An Action never re-enters: a firing that comes while the Action is still running (it
//   opened a modal dialog, say) is dropped.
// - The Action may change, reset or destroy its own timer.
class Timer {
 public:
  static constexpr int kOff = 0;
  static constexpr int kSingle = 1;
  static constexpr int kMultiple = 2;

  Timer();
  virtual ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  int Period() const { return period_; }
  void SetPeriod(int ms) { period_ = ms < 0 ? 0 : ms; }

  int Mode() const { return mode_; }
  void SetMode(int mode);

  // Restarts the countdown of an armed timer; does nothing to one that is off.
  void Reset();

  bool Enabled() const { return enabled_; }
  // A disabled timer keeps its Mode but does not fire; enabling it arms it again.
  void SetEnabled(bool enabled);

  // Bound by the owner; called by the default Event_Action.
  std::function<void()> Action;

 protected:
  virtual void Event_Action();

 private:
  void Arm();
  void Fire();

  std::unique_ptr<QTimer> timer_;
  int period_ = 1000;
  int mode_ = kOff;
  bool enabled_ = true;
  bool inAction_ = false;
  // Lets Fire notice that the Action destroyed this timer.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pf
