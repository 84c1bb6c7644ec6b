/*
 * Lets one process per user act as the running instance while later starts pass it messages over a
 * Unix socket. Lock decides who runs by means of a file lock, and Listen takes that lock before it
 * binds the socket and serves connections on the Qt event loop. HandOver is the sending side,
 * written with non-blocking sockets and one deadline. Both sides share the framing of Encode and
 * Decode, so the wire format must change in both together.
 */
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
constexpr size_t kLengthBytes = 4;

// Most significant byte first: 300 is appended as 00 00 01 2C.
void PutLength(std::string& out, uint32_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
}

// The caller must make sure that four bytes exist from `at`. The unsigned cast keeps a byte of
// 0x80 or more from sign-extending over the bytes already read.
uint32_t GetLength(const std::string& bytes, size_t at) {
  uint32_t n = 0;
  for (size_t k = 0; k < kLengthBytes; ++k)
    n = (n << 8) | static_cast<unsigned char>(bytes[at + k]);
  return n;
}

// A socket's descriptor, closed with it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice, perhaps after its number had been reused.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Whether `fd` is ready for `events` before `deadline`.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Worked out again on each round, so an interrupted poll does not extend the wait. Less than a
    // whole millisecond left rounds down to 0 and counts as expired.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p = {fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX)));
    // A hang-up or socket error also ends the poll with a positive count; the send or recv that
    // follows reports it.
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// "/run/a.sock" gives "/run", "/a.sock" gives "/", and a bare "a.sock" gives the current folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the process at the other end of a connected local socket runs as this user (for
// a client, the server's user when it began to listen).
bool PeerIsUs(qintptr descriptor) {
  ucred cred = {};
  socklen_t length = sizeof cred;
  if (descriptor < 0 ||
      getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
    return false;
  return cred.uid == geteuid();
}
}  // namespace

SingleInstance::SingleInstance(std::string name)
    : name_(name.empty() ? DefaultName() : std::move(name)) {}

SingleInstance::~SingleInstance() {
  server_.reset();  // the socket goes before the lock does
  // The lock belongs to this open file, so closing it lets the next start acquire it.
  if (lockFd_ >= 0) close(lockFd_);
}

std::string SingleInstance::DefaultName() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset, empty or relative value is passed over, since the socket path must not depend on the
  // current folder.
  if (runtime && *runtime == '/') return std::string(runtime) + "/quorvin.sock";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorvin-" +
         std::to_string(static_cast<unsigned>(geteuid())) + "/quorvin.sock";
}

bool SingleInstance::IsPrivateFolder(const std::string& folder, bool create) {
  // The umask may have left the owner short of search or write rights.
  if (create && mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
  // lstat does not follow a link, so a link to a directory fails the S_ISDIR test below.
  struct stat st = {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  // A single group or other permission bit is enough to fail: 0700 passes, 0750 does not.
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// One message of kind 'U' with data "ab" makes a 7-byte frame (1 + 4 + 2), so the result is 00 00
// 00 07, 'U', 00 00 00 02, 'a', 'b'.
std::string SingleInstance::Encode(const std::vector<Message>& messages) {
  std::string frames;
  for (const Message& m : messages) {
    frames += m.kind;
    PutLength(frames, static_cast<uint32_t>(m.data.size()));
    frames += m.data;
  }
  std::string out;
  // Clamped because a plain cast would wrap a huge total to a small, plausible count.
  PutLength(out, static_cast<uint32_t>(std::min<size_t>(frames.size(), UINT32_MAX)));
  return out + frames;
}

// Expects the frames without the leading count. Empty input is valid and gives no messages; after
// a false return `out` may still hold the frames read before the bad one.
bool SingleInstance::Decode(const std::string& bytes, std::vector<Message>& out) {
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.size() - i < 5) return false;
    const char kind = bytes[i];
    if (kind != 'U' && kind != 'D' && kind != 'R') return false;
    const uint32_t n = GetLength(bytes, i + 1);
    i += 5;
    // Compared with what remains, not as i + n > size, so a large length cannot overflow the sum.
    if (n > bytes.size() - i) return false;
    out.push_back({kind, bytes.substr(i, n)});
    i += n;
  }
  return true;
}

std::string SingleInstance::FailureText(HandOverResult result) {
  switch (result) {
    case HandOverResult::TooLarge:
      return "起動中のQuorvinに渡せませんでした: 指定が1 MiBを超えています";
    case HandOverResult::Refused:
      return "起動中のQuorvinに渡せませんでした: 受け付けられませんでした";
    case HandOverResult::NoAnswer:
      return "起動中のQuorvinに渡せませんでした: 応答がありません";
    default:
      return {};
  }
}

SingleInstance::LockResult SingleInstance::Lock() {
  // A second open of the lock file would conflict with our own lock and report Taken, so a
  // repeated call, such as the one from Listen, ends here.
  if (lockFd_ >= 0) return LockResult::Acquired;
  if (!IsPrivateFolder(FolderOf(name_), true)) return LockResult::Unavailable;
  // Close-on-exec keeps a program we start from inheriting the descriptor and holding the lock
  // after we end; O_NOFOLLOW refuses a link put under the lock's name.
  const int fd =
      open((name_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return LockResult::Unavailable;
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return LockResult::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? LockResult::Taken : LockResult::Unavailable;
  }
  lockFd_ = fd;
  return LockResult::Acquired;
}

SingleInstance::HandOverResult SingleInstance::HandOver(const std::vector<Message>& messages,
                                                        int timeoutMs) const {
  // Plain sockets, no toolkit: a start without a display hands over all the same.
  if (!IsPrivateFolder(FolderOf(name_))) return HandOverResult::NoInstance;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // A name that just fills sun_path is refused too: the zeroed structure must keep one byte as
  // terminator.
  if (name_.size() >= sizeof address.sun_path) return HandOverResult::NoInstance;
  std::memcpy(address.sun_path, name_.data(), name_.size());
  const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return HandOverResult::NoInstance;
  // One deadline covers connecting, sending and waiting for the answer together.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A full backlog answers EAGAIN: the instance is busy, not gone.
  while (connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if ((errno != EAGAIN && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
      return HandOverResult::NoInstance;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Checked before the first byte is sent, so a server of another user learns nothing.
  if (!PeerIsUs(socket.Fd())) return HandOverResult::NoInstance;
  const std::string bytes = Encode(messages);
  // The limit applies to the frames alone, as on the receiving side: exactly 1048576 bytes still
  // pass.
  if (bytes.size() - kLengthBytes > kMaxMessage) return HandOverResult::TooLarge;
  for (size_t sent = 0; sent < bytes.size();) {
    if (!WaitFor(socket.Fd(), POLLOUT, deadline)) return HandOverResult::NoAnswer;
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error instead of a SIGPIPE that would end this process.
    const ssize_t n = send(socket.Fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return HandOverResult::NoAnswer;
    if (n > 0) sent += static_cast<size_t>(n);
  }
  char answer = 0;
  for (;;) {
    if (!WaitFor(socket.Fd(), POLLIN, deadline)) return HandOverResult::NoAnswer;
    const ssize_t n = recv(socket.Fd(), &answer, 1, 0);
    if (n == 1) break;
    // Zero means the peer closed without answering; errno is meaningful only for a negative
    // result, so zero is tested first.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return HandOverResult::NoAnswer;
  }
  if (answer == kAccepted) return HandOverResult::Delivered;
  return answer == kRefused ? HandOverResult::Refused : HandOverResult::NoAnswer;
}

bool SingleInstance::Listen() {
  if (Lock() != LockResult::Acquired) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(name_);
  if (!server_->listen(name)) {
    // We hold the lock: a socket under the name was left by an instance that ended.
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      if (!PeerIsUs(s->socketDescriptor())) {
        s->abort();
        s->deleteLater();
        continue;
      }
      struct Incoming {
        std::string bytes;
        bool answered = false;
      };
      // Shared by the callbacks of one connection, since data arrives over several readyRead
      // signals.
      auto in = std::make_shared<Incoming>();
      auto answer = [s, in](char reply) {
        in->answered = true;
        // Frees the buffer at once, so anything still needed from it must be taken before
        // answering.
        in->bytes = std::string();
        s->write(&reply, 1);
        s->flush();
        s->disconnectFromServer();
      };
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s, in, answer] {
        // Bytes that arrive after the reply are drained and dropped, so a hand-over is never
        // answered or delivered twice.
        if (in->answered) {
          s->readAll();
          return;
        }
        const QByteArray chunk = s->readAll();
        in->bytes.append(chunk.constData(), static_cast<size_t>(chunk.size()));
        if (in->bytes.size() < kLengthBytes) return;
        const size_t want = GetLength(in->bytes, 0);
        const size_t have = in->bytes.size() - kLengthBytes;
        // An oversized count is refused from its four bytes alone, before the body is collected.
        // With a count of 7, 5 bytes after it wait for more, 7 are decoded and 8 are refused.
        if (want > kMaxMessage || have > want) return answer(kRefused);
        if (have < want) return;
        std::vector<Message> messages;
        if (!Decode(in->bytes.substr(kLengthBytes), messages)) return answer(kRefused);
        // Acknowledged before it is used: a handler may show a dialog for a while.
        answer(kAccepted);
        for (const Message& m : messages)
          if (Received) Received(m);
      });
      // Deferred, because the socket is still emitting this signal.
      QObject::connect(s, &QLocalSocket::disconnected, s, [s] { s->deleteLater(); });
    }
  });
  return true;
}
