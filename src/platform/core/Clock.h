#pragma once

#include <cstdint>

namespace pf {

// The source of wall time, of the local zone's offset and of the running time since start.
// The system clock is used unless a test installs its own with ScopedClock.
class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since 1970-01-01 00:00:00 GMT.
  virtual int64_t NowUnixMicros() const = 0;
  // Microseconds since the program started, never going backwards.
  virtual int64_t ElapsedMicros() const = 0;
  // Offset of the local zone from GMT, in seconds, at the given moment.
  virtual int LocalOffsetSeconds(int64_t unixSeconds) const = 0;

  // The clock in use.
  static const Clock& Current();
};

// A clock that moves only when told to; starts at 2001-02-03 04:05:06 GMT, offset 0.
class FakeClock : public Clock {
 public:
  int64_t NowUnixMicros() const override { return nowMicros_; }
  int64_t ElapsedMicros() const override { return elapsedMicros_; }
  int LocalOffsetSeconds(int64_t) const override { return offsetSeconds_; }

  void SetNowUnixSeconds(int64_t seconds) { nowMicros_ = seconds * 1000000; }
  void SetLocalOffsetSeconds(int seconds) { offsetSeconds_ = seconds; }
  // Moves both wall and running time forward.
  void AdvanceMicros(int64_t micros) {
    nowMicros_ += micros;
    elapsedMicros_ += micros;
  }
  void AdvanceMs(int64_t ms) { AdvanceMicros(ms * 1000); }

 private:
  int64_t nowMicros_ = int64_t{981173106} * 1000000;
  int64_t elapsedMicros_ = 0;
  int offsetSeconds_ = 0;
};

// Installs `clock` while the object lives (tests only); nesting restores the outer one.
class ScopedClock {
 public:
  explicit ScopedClock(const Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  const Clock* previous_;
};

// Sixtieths of a second since start.
int64_t Ticks();
// Microseconds since start, as a Double like the system's code computes with.
double Microseconds();

}  // namespace pf
