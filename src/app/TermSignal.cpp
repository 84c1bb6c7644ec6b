#include "app/TermSignal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {
int g_pipe[2] = {-1, -1};

// Only async-signal-safe calls here. The pipe does not block: a full one already holds a
// wake-up, and a handler blocked on it would stall the loop that empties it.
void OnSigterm(int) {
  const int saved = errno;
  const char b = 1;
  [[maybe_unused]] ssize_t n = write(g_pipe[0], &b, 1);
  errno = saved;
}
}  // namespace

TermSignal::TermSignal(std::function<void()> onTerm) : onTerm_(std::move(onTerm)) {
  if (g_pipe[0] < 0 &&
      socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
    return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char b[64];
    while (read(g_pipe[1], b, sizeof b) > 0) {
    }
    if (onTerm_) onTerm_();
  });
  struct sigaction sa = {};
  sa.sa_handler = OnSigterm;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
}

TermSignal::~TermSignal() {
  signal(SIGTERM, SIG_DFL);
  notifier_.reset();
}
