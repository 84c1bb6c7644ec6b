/*
 * Forwards HTTP requests and CONNECT tunnels from a client to a loopback origin while recording
 * what the client sends. For each connection, Accept adds a Record on the acceptor thread and
 * returns work in which Serve reads the head, picks the origin and hands both sockets to Relay, or
 * answers through Refuse. The getters and waits read the same records from the test's thread, so
 * one mutex guards the list and the fields of its records. Reads wait in short poll slices to
 * notice the stop flag, which the destructor sets before joining the threads.
 */
#include "support/LoopbackProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LoopbackListener.h"
#include "support/RunUntil.h"

namespace test {

namespace {

// Checked before each read, so the buffer may pass this by up to one 16 KiB chunk before Serve
// gives up.
constexpr std::size_t kMaxHead = 64 * 1024;
// Milliseconds per poll, and so about the longest an idle connection takes to notice the stop
// flag.
constexpr int kSliceMs = 50;

struct Record {
  std::string head;
  // Set together with head under one lock, so a waiter that sees it true can read the whole head.
  bool headDone = false;
  std::string received;
};

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into an
// error return instead of a SIGPIPE that would end the test process; the error just ends the
// write.
void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void WriteAll(int fd, const std::string& s) {
  WriteAll(fd, s.data(), s.size());
}

// "127.0.0.1:8080", "[::1]:8080", "localhost:8080" -> a loopback address and port; false for
// anything else, so that a test can never make the proxy reach past this machine.
bool LoopbackAuthority(const std::string& authority, std::string& host, int& port) {
  // The last colon splits off the port, since an IPv6 host has colons of its own: "[::1]:8080"
  // gives "[::1]" and 8080.
  const auto colon = authority.rfind(':');
  if (colon == std::string::npos) return false;
  host = authority.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host == "localhost") host = "127.0.0.1";
  if (host != "127.0.0.1" && host != "::1") return false;
  try {
    port = std::stoi(authority.substr(colon + 1));
  } catch (...) {
    return false;
  }
  return port > 0 && port <= 65535;
}

int ConnectLoopback(const std::string& host, int port) {
  const bool v6 = host == "::1";
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_storage addr{};
  socklen_t len = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(port));
    a->sin6_addr = in6addr_loopback;
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<std::uint16_t>(port));
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    len = sizeof *a;
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return -1;
  }
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

}  // namespace

struct LoopbackProxy::State {
  Options options;
  LoopbackListener listener;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::vector<std::shared_ptr<Record>> records;

  // Hands out a shared pointer that stays valid after the lock is dropped, but reading the
  // record's fields needs the mutex again. Null for an index not accepted yet.
  std::shared_ptr<Record> At(int i) const {
    std::lock_guard lock(mutex);
    if (i < 0 || i >= static_cast<int>(records.size())) return nullptr;
    return records[static_cast<std::size_t>(i)];
  }

  void Note(Record& rec, const char* p, std::size_t n) {
    std::lock_guard lock(mutex);
    rec.received.append(p, n);
  }

  // Waits up to one slice for `fd`; false when stopping.
  bool Readable(int fd) const {
    // A slice without data starts another, so this waits until there is data, an end of stream, an
    // error or the stop.
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      const int r = ::poll(&p, 1, kSliceMs);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  // Runs on the acceptor thread, so the records follow arrival order and index 0 is the first
  // connection. The returned work shares the record and closes fd when Serve is done.
  std::function<void()> Accept(int fd) {
    auto rec = std::make_shared<Record>();
    {
      std::lock_guard lock(mutex);
      records.push_back(rec);
    }
    return [this, fd, rec] {
      Serve(fd, *rec);
      ::close(fd);
    };
  }

  void Serve(int client, Record& rec) {
    std::string buf;
    char chunk[16 * 1024];
    std::size_t end = std::string::npos;
    while (end == std::string::npos) {
      if (buf.size() > kMaxHead || !Readable(client)) return;
      const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n <= 0) return;
      Note(rec, chunk, static_cast<std::size_t>(n));
      buf.append(chunk, static_cast<std::size_t>(n));
      end = buf.find("\r\n\r\n");
    }
    const std::string head = buf.substr(0, end + 4);
    // Bytes that came in the same read as the blank line, such as the start of a body; they must
    // reach the origin before Relay copies later ones.
    std::string rest = buf.substr(end + 4);
    {
      std::lock_guard lock(mutex);
      rec.head = head;
      rec.headDone = true;
    }
    const std::string line = head.substr(0, head.find("\r\n"));
    const auto sp1 = line.find(' ');
    const auto sp2 = line.rfind(' ');
    // With a single space both searches find the same one, so there is no target between them.
    if (sp1 == std::string::npos || sp2 <= sp1) return Refuse(client, 400);
    const std::string method = line.substr(0, sp1);
    const std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string host;
    int port = 0;
    if (method == "CONNECT") {
      if (options.refuseConnect || !LoopbackAuthority(target, host, port))
        return Refuse(client, 403);
      const int origin = ConnectLoopback(host, port);
      if (origin < 0) return Refuse(client, 502);
      // Sent before Relay starts, so the client gets it ahead of any byte from the origin.
      WriteAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
      WriteAll(origin, rest);
      Relay(client, origin, rec);
      ::close(origin);
      return;
    }
    // Absolute URI: "http://authority/path".
    const std::string scheme = "http://";
    if (target.compare(0, scheme.size(), scheme) != 0) return Refuse(client, 400);
    const auto slash = target.find('/', scheme.size());
    const std::string authority = target.substr(
        scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
    const std::string path = slash == std::string::npos ? "/" : target.substr(slash);
    // LoopbackAuthority refuses an authority without a colon, so the default HTTP port is added
    // first.
    if (!LoopbackAuthority(authority.find(':') == std::string::npos ? authority + ":80" : authority,
                           host, port))
      return Refuse(client, 403);
    const int origin = ConnectLoopback(host, port);
    if (origin < 0) return Refuse(client, 502);
    WriteAll(origin, method + " " + path + line.substr(sp2) + head.substr(line.size()));
    WriteAll(origin, rest);
    Relay(client, origin, rec);
    ::close(origin);
  }

  // Only half closes the socket; the work made by Accept closes it.
  static void Refuse(int client, int status) {
    const std::string reason = status == 403   ? "Forbidden"
                               : status == 502 ? "Bad Gateway"
                                               : "Bad Request";
    WriteAll(client, "HTTP/1.1 " + std::to_string(status) + " " + reason +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    ::shutdown(client, SHUT_WR);
  }

  // Copies both ways; an end of one side is passed on as a half close, and the relay ends once
  // both sides have ended (or on an error or the proxy's stop).
  void Relay(int client, int origin, Record& rec) {
    bool clientOpen = true;
    bool originOpen = true;
    char chunk[64 * 1024];
    while (!stop && (clientOpen || originOpen)) {
      // poll ignores a negative descriptor. Without this, a side that has ended would report ready
      // at once on every pass and the loop would spin.
      pollfd fds[2] = {{clientOpen ? client : -1, POLLIN, 0},
                       {originOpen ? origin : -1, POLLIN, 0}};
      const int r = ::poll(fds, 2, kSliceMs);
      if (r < 0 && errno != EINTR) return;
      if (r <= 0) continue;
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) {
          clientOpen = false;
          ::shutdown(origin, SHUT_WR);
          // Zero is an orderly end and leaves the other direction running, while an error ends the
          // whole relay.
          if (n < 0) return;
        } else {
          // Noted before it is passed on, so once the origin has seen a byte, Received() already
          // holds it.
          Note(rec, chunk, static_cast<std::size_t>(n));
          WriteAll(origin, chunk, static_cast<std::size_t>(n));
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(origin, chunk, sizeof chunk, 0);
        if (n <= 0) {
          originOpen = false;
          ::shutdown(client, SHUT_WR);
          if (n < 0) return;
        } else {
          WriteAll(client, chunk, static_cast<std::size_t>(n));
        }
      }
    }
  }
};

LoopbackProxy::LoopbackProxy() : LoopbackProxy(Options{}) {}

LoopbackProxy::LoopbackProxy(Options options) : state_(std::make_shared<State>()) {
  State& s = *state_;
  // Must come before Start, since connection threads read the options without a lock.
  s.options = options;
  s.listener.Start([&s](int fd) { return s.Accept(fd); });
}

LoopbackProxy::~LoopbackProxy() {
  State& s = *state_;
  // Must come before Stop, which joins the connection threads: they leave Serve and Relay only
  // when they see this flag or their sockets end. The join also keeps State alive for as long as
  // they use it.
  s.stop = true;
  s.listener.Stop();
}

bool LoopbackProxy::Ok() const {
  return state_->listener.Ok();
}
int LoopbackProxy::Port() const {
  return state_->listener.Port();
}

int LoopbackProxy::Connections() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->records.size());
}

// Empty for an unknown connection and until the whole head has arrived.
std::string LoopbackProxy::Head(int connection) const {
  const auto rec = state_->At(connection);
  if (!rec) return {};
  std::lock_guard lock(state_->mutex);
  return rec->head;
}

std::string LoopbackProxy::RequestLine(int connection) const {
  const std::string head = Head(connection);
  return head.substr(0, head.find("\r\n"));
}

std::string LoopbackProxy::Received(int connection) const {
  const auto rec = state_->At(connection);
  if (!rec) return {};
  std::lock_guard lock(state_->mutex);
  return rec->received;
}

bool LoopbackProxy::WaitForConnections(int count, int timeoutMs) const {
  return RunUntil([&] { return Connections() >= count; }, timeoutMs);
}

// An index not accepted yet counts as not ready, so this may be called before the client connects.
bool LoopbackProxy::WaitForHead(int connection, int timeoutMs) const {
  return RunUntil(
      [&] {
        const auto rec = state_->At(connection);
        if (!rec) return false;
        std::lock_guard lock(state_->mutex);
        return rec->headDone;
      },
      timeoutMs);
}

}  // namespace test
