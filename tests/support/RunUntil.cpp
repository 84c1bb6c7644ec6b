#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace test {
namespace {

// The maxtime overload of processEvents does not sleep, so a wake-up timer bounds each wait
// instead: the loop blocks until an event arrives or the timer ticks.
void RunOnce() {
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  QTimer wake;
  wake.start(5);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    RunOnce();
  }
  return true;
}

void RunFor(int ms) {
  QDeadlineTimer deadline(ms);
  QTimer wake;
  wake.start(5);
  while (!deadline.hasExpired()) RunOnce();
}

}  // namespace test
