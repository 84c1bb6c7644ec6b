#include "support/FtpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace test {

namespace {

bool Send(int fd, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FtpServer::FtpServer(std::string user, std::string password, std::string file, std::string body)
    : user_(std::move(user)),
      password_(std::move(password)),
      file_(std::move(file)),
      body_(std::move(body)) {
  control_.Start([this](int fd) { return [this, fd] { Session(fd); }; });
  data_.Start([this](int fd) { return [this, fd] { Data(fd); }; });
}

FtpServer::~FtpServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  control_.Stop();
  data_.Stop();
}

std::string FtpServer::Request() const {
  std::lock_guard lock(mutex_);
  return sessions_.empty() ? "" : sessions_.back();
}

std::string FtpServer::Requests() const {
  std::lock_guard lock(mutex_);
  std::string all;
  for (const std::string& s : sessions_) all += s;
  return all;
}

void FtpServer::SetFile(std::string body, std::string modified) {
  std::lock_guard lock(mutex_);
  body_ = std::move(body);
  modified_ = std::move(modified);
  cutAt_ = std::string::npos;
}

void FtpServer::CutOnce(std::size_t at, std::string next, std::string modified) {
  std::lock_guard lock(mutex_);
  cutAt_ = at;
  next_ = std::move(next);
  nextModified_ = std::move(modified);
}

void FtpServer::SetPace(std::size_t bytes, int ms) {
  std::lock_guard lock(mutex_);
  paceBytes_ = bytes;
  paceMs_ = ms;
}

bool FtpServer::Stopped() const {
  std::lock_guard lock(mutex_);
  return stop_;
}

bool FtpServer::ReadLine(int fd, std::string& pending, std::string& line) {
  for (;;) {
    const std::size_t end = pending.find("\r\n");
    if (end != std::string::npos) {
      line = pending.substr(0, end);
      pending.erase(0, end + 2);
      return true;
    }
    pollfd p{fd, POLLIN, 0};
    if (Stopped()) return false;
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(mutex_);
    sessions_.back().append(buffer, static_cast<std::size_t>(n));
  }
}

void FtpServer::Session(int fd) {
  {
    std::lock_guard lock(mutex_);
    sessions_.emplace_back();
  }
  std::string pending, line, user;
  int64_t rest = 0;
  int accepted = 0;  // data connections before this session's passive one
  bool in = false;
  Send(fd, "220 ready\r\n");
  while (ReadLine(fd, pending, line)) {
    const std::size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    std::unique_lock lock(mutex_);
    const bool ours = in && arg == file_;
    std::string reply;
    if (verb == "USER") {
      user = arg;
      reply = "331 password";
    } else if (verb == "PASS") {
      in = user == user_ && arg == password_;
      reply = in ? "230 in" : "530 Login incorrect";
    } else if (!in) {
      reply = "530 not logged in";
    } else if (verb == "PWD") {
      reply = "257 \"/\"";
    } else if (verb == "TYPE") {
      reply = "200 binary";
    } else if (verb == "EPSV") {
      accepted = dataConnections_;
      reply = "229 passive (|||" + std::to_string(data_.Port()) + "|)";
    } else if (verb == "MDTM") {
      // A server that keeps no times (or refuses MDTM) answers so.
      reply = !ours               ? "550 no such file"
              : modified_.empty() ? "550 Permission denied."
                                  : "213 " + modified_;
    } else if (verb == "SIZE") {
      reply = ours ? "213 " + std::to_string(body_.size()) : "550 no such file";
    } else if (verb == "REST") {
      rest = std::atoll(arg.c_str());
      reply = "350 from there";
    } else if (verb == "RETR" && ours) {
      // The data connection of this session may not be accepted yet.
      changed_.wait_for(lock, std::chrono::seconds(5),
                        [&] { return dataConnections_ > accepted || stop_; });
      Send(fd, "150 here\r\n");
      // The data connection takes the file; the end is told after it closed.
      const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(rest), body_.size());
      outgoing_ = body_.substr(from, cutAt_ > from ? cutAt_ - from : 0);
      sending_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !sending_ || stop_; });
      reply = "226 done";
      if (cutAt_ != std::string::npos) {
        reply = "426 aborted";
        cutAt_ = std::string::npos;
        body_ = std::move(next_);
        modified_ = std::move(nextModified_);
      }
    } else if (verb == "QUIT") {
      lock.unlock();
      Send(fd, "221 bye\r\n");
      break;
    } else {
      reply = "550 no";
    }
    lock.unlock();
    if (!Send(fd, reply + "\r\n")) break;
  }
  ::close(fd);
}

// Only the latest data connection takes the file: one a failed session left stays unused.
void FtpServer::Data(int fd) {
  std::unique_lock lock(mutex_);
  const int own = ++dataConnections_;
  changed_.notify_all();
  changed_.wait(lock, [&] { return sending_ || stop_ || own != dataConnections_; });
  if (!sending_ || own != dataConnections_) {
    lock.unlock();
    ::close(fd);
    return;
  }
  const std::string bytes = std::move(outgoing_);
  const std::size_t piece = paceBytes_ > 0 ? paceBytes_ : bytes.size();
  const int pause = paceMs_;
  lock.unlock();
  for (std::size_t at = 0; at < bytes.size() && !Stopped(); at += piece) {
    if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    if (!Send(fd, std::string_view(bytes).substr(at, piece))) break;
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
  lock.lock();
  sending_ = false;
  changed_.notify_all();
}

}  // namespace test
