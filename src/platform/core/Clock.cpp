#include "platform/core/Clock.h"

#include <chrono>

#include <QDateTime>

namespace pf {

namespace {

class SystemClock : public Clock {
 public:
  int64_t NowUnixMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  }
  int64_t ElapsedMicros() const override {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now() - start_).count();
  }
  int LocalOffsetSeconds(int64_t unixSeconds) const override {
    return QDateTime::fromSecsSinceEpoch(unixSeconds).offsetFromUtc();
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

const SystemClock& System() {
  static const SystemClock clock;
  return clock;
}

// Touched at start-up so that running time counts from program start, not first use.
[[maybe_unused]] const SystemClock& g_startTouch = System();

// The one test hook: null means the system clock.
const Clock* g_installed = nullptr;

}  // namespace

const Clock& Clock::Current() {
  return g_installed ? *g_installed : System();
}

ScopedClock::ScopedClock(const Clock& clock) : previous_(g_installed) {
  g_installed = &clock;
}
ScopedClock::~ScopedClock() {
  g_installed = previous_;
}

int64_t Ticks() {
  return Clock::Current().ElapsedMicros() * 60 / 1000000;
}

double Microseconds() {
  return static_cast<double>(Clock::Current().ElapsedMicros());
}

}  // namespace pf
