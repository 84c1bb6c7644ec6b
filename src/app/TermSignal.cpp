#include "app/TermSignal.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {
int g_pipe[2] = {-1, -1};

void OnSigterm(int) {
  const char b = 1;
  [[maybe_unused]] ssize_t n = write(g_pipe[0], &b, 1);
}
}  // namespace

TermSignal::TermSignal(std::function<void()> onTerm) : onTerm_(std::move(onTerm)) {
  if (g_pipe[0] < 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(g_pipe[1], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char b;
    [[maybe_unused]] ssize_t n = read(g_pipe[1], &b, 1);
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
