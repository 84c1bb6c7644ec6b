#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A listening TCP socket on a loopback address, with a thread that accepts connections and one
// thread per connection. Stop (also the destructor) wakes the acceptor and joins every thread,
// so the owner must first make its connection loops end (its own stop flag).
class LoopbackListener {
 public:
  // Called on the acceptor thread for each connection, in arrival order; returns the work that
  // then runs on the connection's own thread and owns `fd`.
  using Accept = std::function<std::function<void()>(int fd)>;

  explicit LoopbackListener(const std::string& address = "127.0.0.1");
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool Ok() const { return listenFd_ >= 0; }
  int Port() const { return port_; }
  void Start(Accept accept);
  void Stop();

 private:
  void Run();

  int listenFd_ = -1;
  int wakeFd_ = -1;
  int port_ = 0;
  Accept accept_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace test
