/*
 * Accepts TCP connections on one thread and runs each on a thread of its own. The constructor
 * binds and listens, Start launches the acceptor loop, which asks the callback for the work of
 * each connection, and Stop ends that loop through a flag and an eventfd before it joins the
 * threads. The mutex guards the thread list, which the acceptor fills and Stop empties.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace test {

LoopbackListener::LoopbackListener(const std::string& address) {
  const bool v6 = address.find(':') != std::string::npos;
  listenFd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays zero, so bind picks a free one, and getsockname reads it back below.
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    ::inet_pton(AF_INET, address.c_str(), &a->sin_addr);
    len = sizeof *a;
  }
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    ::close(listenFd_);
    // Makes Ok() false, so Start does nothing.
    listenFd_ = -1;
    return;
  }
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
}

LoopbackListener::~LoopbackListener() {
  Stop();
  if (listenFd_ >= 0) ::close(listenFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void LoopbackListener::Start(Accept accept) {
  if (!Ok() || acceptor_.joinable()) return;
  accept_ = std::move(accept);
  acceptor_ = std::thread([this] { Run(); });
}

void LoopbackListener::Stop() {
  stop_ = true;
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
  }
  // The acceptor goes first: once it has ended, no thread can be added after the swap below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
}

void LoopbackListener::Run() {
  for (;;) {
    // poll needs no timeout, since Stop's write to the eventfd makes it return.
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (stop_ || (p[1].revents & POLLIN)) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::function<void()> work = accept_(fd);
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(work));
  }
}

}  // namespace test
