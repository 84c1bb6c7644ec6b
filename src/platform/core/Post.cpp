/*
 * Defers a call to the application's event loop through a single-shot timer. The queued call holds
 * only a weak token of its owner and checks it when the timer fires.
 */
#include "platform/core/Post.h"

#include <QCoreApplication>
#include <QTimer>

#include "platform/core/CatchAtEnd.h"

namespace pf {

void PostDelayed(const Lifetime& owner, int ms, std::function<void()> fn, const std::string& name) {
  // Weak, so that a queued call does not keep the token alive itself.
  std::weak_ptr<void> watch = owner.Watch();
  QTimer::singleShot(ms < 0 ? 0 : ms, QCoreApplication::instance(),
                     [watch = std::move(watch), fn = std::move(fn), name] {
                       if (watch.expired()) return;
                       try {
                         CatchAtEnd(name, fn);
                       } catch (...) {
                         // Nothing may cross Qt.
                       }
                     });
}

void Post(const Lifetime& owner, std::function<void()> fn, const std::string& name) {
  PostDelayed(owner, 0, std::move(fn), name);
}

}  // namespace pf
