/*
 * Plays scripted answers to loopback clients and records what each connection sent. For an
 * accepted socket, Accept picks a script and adds a Record, then returns a closure that runs
 * Serve. Serve drives a Link, plain or TLS, through the script's replies and its end, filling the
 * Record as bytes arrive. The test reads the same Records through Check, so both sides hold
 * State::mutex around them. The stop flag is polled in the waiting loops, which lets the
 * destructor end connections whose clients stay.
 */
#include "support/ScriptedHttpServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "support/LoopbackListener.h"
#include "support/RunUntil.h"

namespace test {

Reply Reply::Of(std::string bytes) {
  Reply r;
  r.writes.push_back(std::move(bytes));
  return r;
}

// With 12 bytes, sizes {5, 4} give pieces of 5, 4 and 3, and {5, 20} give 5 and 7, because substr
// clips at the end.
Reply Reply::Chunks(const std::string& bytes, const std::vector<std::size_t>& sizes, int delayMs) {
  Reply r;
  r.delayMs = delayMs;
  std::size_t at = 0;
  for (std::size_t n : sizes) {
    // The position can pass the end: sizes {5, 20, 3} on 12 bytes leave it at 25 after the second
    // piece, where substr would throw.
    if (at >= bytes.size()) break;
    r.writes.push_back(bytes.substr(at, n));
    at += n;
  }
  if (at < bytes.size()) r.writes.push_back(bytes.substr(at));
  return r;
}

Script Script::Answer(std::string bytes, End end) {
  Script s;
  s.replies.push_back(Reply::Of(std::move(bytes)));
  s.end = end;
  return s;
}

namespace {

// Shared by the serving thread and State::records, and guarded by State::mutex. The flags only
// ever go from false to true.
struct Record {
  std::string received;
  bool clientClosed = false;
  bool handshakeFailed = false;
  bool done = false;
};

// Counts each CR LF CR LF anywhere in the bytes, bodies included. The search resumes 4 bytes on,
// so matches do not overlap.
std::size_t CountHeads(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t at = s.find("\r\n\r\n"); at != std::string::npos;
       at = s.find("\r\n\r\n", at + 4))
    ++n;
  return n;
}

// One accepted connection, plain or TLS, with blocking I/O in small time slices.
class Link {
 public:
  virtual ~Link() = default;
  // Appends what arrives within `ms`; false once the client has closed or failed.
  virtual bool Read(std::string& into, int ms) = 0;
  virtual void Write(const std::string& bytes) = 0;
  virtual void HalfClose() = 0;
  virtual void Reset() = 0;
  virtual void Close() = 0;
};

// Linger on with a time of zero makes the next close drop unsent data and send a RST instead of a
// FIN.
void SetLingerZero(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

class PlainLink : public Link {
 public:
  explicit PlainLink(int fd) : fd_(fd) {}
  ~PlainLink() override { Close(); }

  bool Read(std::string& into, int ms) override {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A time-out is not a close: the link counts as open and the caller asks again.
    if (::poll(&p, 1, ms) <= 0) return true;
    char buf[65536];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // Zero is the client's FIN, a negative result an error such as a reset; both mean that nothing
    // more will come.
    if (n <= 0) return false;
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }
  // send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
  // turns a write to a closed peer into an error; SIGPIPE would end the whole test process.
  void Write(const std::string& bytes) override {
    std::size_t at = 0;
    while (fd_ >= 0 && at < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<std::size_t>(n);
    }
  }
  void HalfClose() override {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
  }
  void Reset() override {
    if (fd_ < 0) return;
    SetLingerZero(fd_);
    Close();
  }
  // May be called repeatedly: Serve closes and the destructor closes again. Without the -1 the
  // second call could close a descriptor that another thread has since been given.
  void Close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Uses QSslSocket through its waitFor calls, so the serving thread needs no event loop. It keeps a
// reference to the stop flag, which must outlive it.
class TlsLink : public Link {
 public:
  TlsLink(int fd, const QSslCertificate& cert, const QSslKey& key, const std::atomic<bool>& stop)
      : stop_(stop) {
    socket_.setLocalCertificate(cert);
    socket_.setPrivateKey(key);
    socket_.setPeerVerifyMode(QSslSocket::VerifyNone);
    // On success the socket owns the descriptor; on failure it is still ours to close, and ok_
    // makes Handshake fail.
    ok_ = socket_.setSocketDescriptor(fd);
    if (!ok_) ::close(fd);
  }
  bool Handshake() {
    if (!ok_) return false;
    socket_.startServerEncryption();
    return socket_.waitForEncrypted(60000);
  }
  bool Read(std::string& into, int ms) override {
    // Bytes already decrypted are returned without waiting. When none come, the socket's state
    // tells a time-out (still connected, true) from a close (false).
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(ms))
      return socket_.state() == QAbstractSocket::ConnectedState;
    into += socket_.readAll().toStdString();
    return true;
  }
  void Write(const std::string& bytes) override {
    // write only queues the bytes. Draining after each piece keeps the pieces and the script's
    // pauses apart on the wire.
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    Drain();
  }
  void HalfClose() override {
    Drain();
    ::shutdown(static_cast<int>(socket_.socketDescriptor()), SHUT_WR);
  }
  void Reset() override {
    // Must come before abort, which gives up the descriptor.
    SetLingerZero(static_cast<int>(socket_.socketDescriptor()));
    socket_.abort();
  }
  void Close() override {
    socket_.disconnectFromHost();
    // With nothing left to send, the disconnect may already be complete, and there is nothing to
    // wait for.
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(1000);
  }

 private:
  // A reader that pauses leaves bytes in Qt's buffers, plain and already encrypted; they must all
  // be out before the FIN, or the answer loses its tail.
  void Drain() {
    // The 50 ms slices bound how long a raised stop flag goes unseen while the client is not
    // reading.
    while (!stop_ && socket_.bytesToWrite() + socket_.encryptedBytesToWrite() > 0 &&
           socket_.state() == QAbstractSocket::ConnectedState)
      socket_.waitForBytesWritten(50);
  }

  QSslSocket socket_;
  const std::atomic<bool>& stop_;
  bool ok_ = false;
};

}  // namespace

// The mutex guards the queue, fallback, responder, busy settings and records with their contents.
// Options, certificate and key are set before the listener starts and only read afterwards, so
// they need no lock.
struct ScriptedHttpServer::State {
  Options options;
  std::unique_ptr<LoopbackListener> listener;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::deque<Script> queue;
  Script fallback;
  ScriptedHttpServer::Responder responder;
  int maxOpen = 0;  // > 0: connections past this many at once get `busy`
  Script busy;
  std::vector<std::shared_ptr<Record>> records;
  QSslCertificate cert;
  QSslKey key;

  // Sleeps in slices so that a stop is not held up by a long scripted pause.
  void Pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
  }

  // Reads for up to `ms`; false once the client has gone.
  bool Receive(Link& link, Record& rec, int ms) {
    // The wait fills a local string without the mutex, so a test can query the server meanwhile;
    // the lock is held just for the append.
    std::string got;
    const bool open = link.Read(got, ms);
    std::lock_guard lock(mutex);
    rec.received += got;
    if (!open) rec.clientClosed = true;
    return open;
  }

  // Waits for the connection's first request head and asks the responder for its script;
  // false when the client went first.
  bool ScriptByRequest(Link& link, Record& rec, const Responder& respond, Script& script) {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        const auto end = rec.received.find("\r\n\r\n");
        if (end != std::string::npos) {
          // Runs with the mutex held, which makes the calls one at a time. A responder must
          // therefore not call server methods that take the mutex, such as Request, or it
          // deadlocks. The head passed includes its closing blank line.
          script = respond(rec.received.substr(0, end + 4));
          return true;
        }
      }
      if (stop || !Receive(link, rec, 20)) return false;
    }
  }

  void Serve(int fd, Script script, std::shared_ptr<Record> rec, Responder respond) {
    std::unique_ptr<Link> link;
    if (options.tls) {
      auto tls = std::make_unique<TlsLink>(fd, cert, key, stop);
      if (!tls->Handshake()) {
        std::lock_guard lock(mutex);
        rec->handshakeFailed = rec->clientClosed = rec->done = true;
        return;
      }
      link = std::move(tls);
    } else {
      link = std::make_unique<PlainLink>(fd);
    }
    bool open = true;
    // If the client left before its head was complete, the script is still empty: no reply is sent
    // and the default End::Close follows.
    if (respond && !ScriptByRequest(*link, *rec, respond, script)) open = false;
    for (std::size_t i = 0; i < script.replies.size() && open && !stop; ++i) {
      const Reply& reply = script.replies[i];
      const auto ready = [&] {
        // Asked before the mutex is taken, so this callback, unlike the responder, may query the
        // server.
        if (reply.until && !reply.until()) return false;
        std::lock_guard lock(mutex);
        switch (reply.wait) {
          case Reply::Wait::RequestHead:
            // Reply 0 needs one complete head, reply 1 needs two. Heads sent together count at
            // once, so pipelined requests are answered without further waiting.
            return CountHeads(rec->received) > i;
          case Reply::Wait::Bytes:
            // Counted from the start of the connection, not from the previous reply.
            return rec->received.size() >= reply.waitBytes;
          case Reply::Wait::Nothing:
            return true;
        }
        return true;
      };
      while (open && !stop && !ready()) open = Receive(*link, *rec, 20);
      if (!open || stop) break;
      Pause(reply.firstDelayMs);
      for (std::size_t w = 0; w < reply.writes.size() && !stop; ++w) {
        if (w > 0) Pause(reply.delayMs);
        // A client that has gone is sent no more, as a real server stops.
        if (w > 0 && !(open = Receive(*link, *rec, 0))) break;
        link->Write(reply.writes[w]);
      }
    }
    // The end is played even when the replies were cut short; after a stop the pause returns at
    // once.
    Pause(script.endDelayMs);
    switch (script.end) {
      case End::Reset:
        link->Reset();
        break;
      case End::Close: {
        // FIN first; reading on for a moment keeps unread request bytes from turning the
        // close into a RST.
        link->HalfClose();
        // Half a second at most; a client that closes earlier ends the wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (open && !stop && std::chrono::steady_clock::now() < until)
          open = Receive(*link, *rec, 20);
        link->Close();
        break;
      }
      case End::HalfClose:
        link->HalfClose();
        while (open && !stop) open = Receive(*link, *rec, 20);
        link->Close();
        break;
      case End::KeepOpen:
        while (open && !stop) open = Receive(*link, *rec, 20);
        link->Close();
        break;
    }
    // The link goes before done is set, so WaitForDone returns only once the socket is closed. It
    // also goes before the lock, since closing a TLS link can block.
    link.reset();
    std::lock_guard lock(mutex);
    rec->done = true;
  }

  // On the acceptor thread: the next script goes to this connection, in arrival order.
  std::function<void()> Accept(int fd) {
    // Without this, Nagle's algorithm could hold back a small piece and join it to the next one.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto rec = std::make_shared<Record>();
    Script script;
    Responder respond;
    {
      std::lock_guard lock(mutex);
      // The new connection has no record yet, so only the others count. With maxOpen 2 and two
      // still being served, the third gets the busy script, and the queue keeps its front for a
      // later connection.
      const auto open = std::count_if(records.begin(), records.end(),
                                      [](const std::shared_ptr<Record>& r) { return !r->done; });
      if (maxOpen > 0 && open >= maxOpen) {
        script = busy;
      } else if (queue.empty() && responder) {
        respond = responder;
      } else if (queue.empty()) {
        script = fallback;
      } else {
        script = std::move(queue.front());
        queue.pop_front();
      }
      // Added under the same lock that chose the script, and never removed, so an index keeps
      // naming the same connection in arrival order.
      records.push_back(rec);
    }
    // The script is moved out of the closure, so the closure is good for one run.
    return [this, fd, script = std::move(script), rec, respond = std::move(respond)]() mutable {
      Serve(fd, std::move(script), std::move(rec), std::move(respond));
    };
  }

  std::shared_ptr<Record> At(int i) const {
    std::lock_guard lock(mutex);
    if (i < 0 || i >= static_cast<int>(records.size())) return nullptr;
    return records[static_cast<std::size_t>(i)];
  }

  // False for a connection not accepted yet, which lets the Wait helpers name a future one. At
  // releases the mutex before it is locked again here, as it is not recursive; f runs under it and
  // must not lock it either.
  template <typename F>
  bool Check(int i, F f) const {
    auto rec = At(i);
    if (!rec) return false;
    std::lock_guard lock(mutex);
    return f(*rec);
  }
};

ScriptedHttpServer::ScriptedHttpServer() : ScriptedHttpServer(Options{}) {}

ScriptedHttpServer::ScriptedHttpServer(Options options) : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.options = std::move(options);
  if (s.options.tls) {
    QFile certFile(QString::fromStdString(s.options.certFile));
    QFile keyFile(QString::fromStdString(s.options.keyFile));
    // Returning early leaves no listener, so Ok answers false and Port 0.
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return;
    s.cert = QSslCertificate(&certFile, QSsl::Pem);
    s.key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
    // QSslKey must be told the algorithm, so EC is tried first, then RSA. The first attempt has
    // read the file, hence the seek back to its start.
    if (s.key.isNull()) {
      keyFile.seek(0);
      s.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    }
    if (s.cert.isNull() || s.key.isNull()) return;
  }
  s.listener = std::make_unique<LoopbackListener>(s.options.address);
  // Comes last because Accept can run on another thread as soon as the listener starts.
  s.listener->Start([&s](int fd) { return s.Accept(fd); });
}

ScriptedHttpServer::~ScriptedHttpServer() {
  State& s = *state_;
  // Raised before the listener stops, so that serving loops leave after their current slice
  // instead of waiting for clients to close.
  s.stop = true;
  if (s.listener) s.listener->Stop();
}

bool ScriptedHttpServer::Ok() const {
  return state_->listener && state_->listener->Ok();
}
int ScriptedHttpServer::Port() const {
  return state_->listener ? state_->listener->Port() : 0;
}

std::string ScriptedHttpServer::Url(const std::string& path) const {
  const std::string& a = state_->options.address;
  const std::string host = a.find(':') != std::string::npos ? "[" + a + "]" : a;
  return (state_->options.tls ? "https://" : "http://") + host + ":" + std::to_string(Port()) +
         path;
}

void ScriptedHttpServer::Add(Script script) {
  std::lock_guard lock(state_->mutex);
  state_->queue.push_back(std::move(script));
}

void ScriptedHttpServer::SetFallback(Script script) {
  std::lock_guard lock(state_->mutex);
  state_->fallback = std::move(script);
}

void ScriptedHttpServer::SetResponder(Responder responder) {
  std::lock_guard lock(state_->mutex);
  state_->responder = std::move(responder);
}

void ScriptedHttpServer::SetBusy(int maxOpen, Script busy) {
  std::lock_guard lock(state_->mutex);
  state_->maxOpen = maxOpen;
  state_->busy = std::move(busy);
}

int ScriptedHttpServer::Connections() const {
  std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->records.size());
}

// Returns a copy made under the lock, empty when there is no such connection yet.
std::string ScriptedHttpServer::Request(int connection) const {
  std::string out;
  state_->Check(connection, [&](const Record& r) {
    out = r.received;
    return true;
  });
  return out;
}

bool ScriptedHttpServer::ClientClosed(int connection) const {
  return state_->Check(connection, [](const Record& r) { return r.clientClosed; });
}

bool ScriptedHttpServer::TlsHandshakeFailed(int connection) const {
  return state_->Check(connection, [](const Record& r) { return r.handshakeFailed; });
}

bool ScriptedHttpServer::WaitForConnections(int count, int timeoutMs) const {
  return RunUntil([&] { return Connections() >= count; }, timeoutMs);
}

bool ScriptedHttpServer::WaitForRequest(int connection, int timeoutMs) const {
  return RunUntil(
      [&] {
        return state_->Check(connection, [](const Record& r) {
          return r.received.find("\r\n\r\n") != std::string::npos;
        });
      },
      timeoutMs);
}

bool ScriptedHttpServer::WaitForBytes(int connection, std::size_t count, int timeoutMs) const {
  return RunUntil(
      [&] {
        return state_->Check(connection,
                             [count](const Record& r) { return r.received.size() >= count; });
      },
      timeoutMs);
}

bool ScriptedHttpServer::WaitForClientClose(int connection, int timeoutMs) const {
  return RunUntil([&] { return ClientClosed(connection); }, timeoutMs);
}

bool ScriptedHttpServer::WaitForDone(int connection, int timeoutMs) const {
  return RunUntil([&] { return state_->Check(connection, [](const Record& r) { return r.done; }); },
                  timeoutMs);
}

}  // namespace test
