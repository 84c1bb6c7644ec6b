#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM into a call on the event loop (the normal quit), through a self-pipe: the
// signal handler only writes one byte.
class TermSignal {
 public:
  explicit TermSignal(std::function<void()> onTerm);
  ~TermSignal();
  TermSignal(const TermSignal&) = delete;
  TermSignal& operator=(const TermSignal&) = delete;

 private:
  std::function<void()> onTerm_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
