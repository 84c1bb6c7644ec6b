#pragma once

// Inside of TCPSocket, shared with ServerSocket (which hands accepted connections over).
// Not for use outside src/platform/net.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/ByteBuffer.h"
#include "platform/net/TCPSocket.h"

namespace pf {
namespace net_detail {

inline QList<QSslCertificate>& ProcessCas() {
  static QList<QSslCertificate> cas;
  return cas;
}

inline const QList<QSslCertificate>& SystemCas() {
  static const QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
  return cas;
}

// Owns a file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Qt folds a reset (ECONNRESET) into "remote host closed". The kernel still knows: after a FIN
// the connection waits in CLOSE_WAIT for our close, after a RST it is CLOSE at once.
inline bool WasReset(int fd) {
  if (fd < 0) return false;
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
  return info.tcpi_state == TCP_CLOSE;
}

}  // namespace net_detail

struct TCPSocket::Impl {
  explicit Impl(TCPSocket& o) : owner(o) {}

  QObject ctx;  // first member: destroyed last, taking any socket still waiting for deleteLater
  TCPSocket& owner;
  QSslSocket* sock = nullptr;  // child of ctx
  net_detail::UniqueFd watch;  // duplicate of the connection's descriptor, see WasReset
  std::uint64_t gen = 0;  // bumped on every Connect/Close: signals of older sockets are dropped
  ByteBuffer rx;
  bool established = false;
  bool connectedPending = false;
  bool newData = false;
  bool pollPending = false;
  bool errorPending = false;
  bool pumpQueued = false;
  bool pumpAgain = false;
  int pumpDepth = 0;
  int code = 0;
  std::string errorText;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::function<void()> closedHook;  // set by ServerSocket for the sockets it owns

  void Schedule() {
    if (pumpQueued) return;
    pumpQueued = true;
    QMetaObject::invokeMethod(
        &ctx, [this] { Pump(); }, Qt::QueuedConnection);
  }

  void ResetEvents() { connectedPending = newData = pollPending = errorPending = false; }

  // Raises what is pending, in order. A handler may spin a nested loop (a modal dialog): the
  // nested turn only notes that more is pending, so no event ever nests inside another.
  void Pump() {
    pumpQueued = false;
    if (pumpDepth > 0) {
      pumpAgain = true;
      return;
    }
    const auto token = alive;
    const auto g = gen;
    ++pumpDepth;
    const auto leave = [this] {
      --pumpDepth;
      if (pumpAgain) {
        pumpAgain = false;
        Schedule();
      }
    };
    if (connectedPending) {
      connectedPending = false;
      owner.Event_Connected();
      if (!*token) return;
      if (gen != g) return leave();
    }
    if (newData || pollPending) {
      newData = pollPending = false;
      if (!rx.Empty()) {
        owner.Event_DataAvailable();
        if (!*token) return;
        if (gen != g) return leave();
      }
    }
    if (errorPending && !newData) {
      errorPending = false;
      owner.Event_Error();
      if (!*token) return;
      leave();
      if (gen == g && closedHook) closedHook();
      return;
    }
    leave();
  }

  void Fail(int c, std::string text) {
    code = c;
    errorText = std::move(text);
    errorPending = true;
    Schedule();
  }

  void Drain() {
    for (;;) {
      const qint64 n = sock->bytesAvailable();
      if (n <= 0) break;
      char* p = rx.Reserve(static_cast<std::size_t>(n));
      const qint64 got = sock->read(p, n);
      if (got <= 0) break;
      rx.Commit(static_cast<std::size_t>(got));
      newData = true;
    }
    if (newData) Schedule();
  }

  void OnConnected() {
    watch.Reset(::dup(static_cast<int>(sock->socketDescriptor())));
    if (!owner.Secure) OnEstablished();
  }

  void OnEstablished() {
    established = true;
    connectedPending = true;
    Schedule();
  }

  void OnError(QAbstractSocket::SocketError e) {
    Drain();
    int c = SocketErrorFromQt(e);
    if (c == kSocketLostConnection && net_detail::WasReset(watch.Get())) c = kSocketConnectionReset;
    std::string text = sock->errorString().toStdString();
    if (!errorText.empty()) text += " (" + errorText + ")";
    // Inside the socket's own signal: detach now, delete on a later turn.
    QObject::disconnect(sock, nullptr, &ctx, nullptr);
    sock->deleteLater();
    sock = nullptr;
    watch.Reset();
    established = false;
    Fail(c, std::move(text));
  }

  void Attach() {
    const auto g = gen;
    QObject::connect(sock, &QAbstractSocket::connected, &ctx, [this, g] {
      if (g == gen) OnConnected();
    });
    QObject::connect(sock, &QSslSocket::encrypted, &ctx, [this, g] {
      if (g == gen) OnEstablished();
    });
    QObject::connect(sock, &QIODevice::readyRead, &ctx, [this, g] {
      if (g == gen) Drain();
    });
    QObject::connect(sock, &QAbstractSocket::errorOccurred, &ctx,
                     [this, g](QAbstractSocket::SocketError e) {
                       if (g == gen) OnError(e);
                     });
    QObject::connect(sock, &QSslSocket::sslErrors, &ctx, [this, g](const QList<QSslError>& errs) {
      if (g != gen) return;
      for (const QSslError& err : errs) {
        if (!errorText.empty()) errorText += "; ";
        errorText += err.errorString().toStdString();
      }
    });
  }

  // Ends the connection without any event.
  void Drop() {
    if (sock) {
      QObject::disconnect(sock, nullptr, &ctx, nullptr);
      sock->abort();
      sock->deleteLater();
      sock = nullptr;
    }
    watch.Reset();  // after abort: the duplicate kept the connection open until now
    established = false;
    ++gen;
    ResetEvents();
  }

  QSslConfiguration TlsConfiguration() const {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> extra = net_detail::ProcessCas();
    if (!owner.CaFile.empty())
      extra += QSslCertificate::fromPath(QString::fromStdString(owner.CaFile), QSsl::Pem);
    if (!extra.isEmpty()) conf.setCaCertificates(net_detail::SystemCas() + extra);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return conf;
  }

  // A connection handed over by ServerSocket.
  bool Adopt(qintptr descriptor) {
    Drop();
    rx.Clear();
    code = 0;
    errorText.clear();
    sock = new QSslSocket(&ctx);
    Attach();
    if (!sock->setSocketDescriptor(descriptor)) {
      delete sock;
      sock = nullptr;
      return false;
    }
    watch.Reset(::dup(static_cast<int>(descriptor)));
    OnEstablished();
    return true;
  }
};

}  // namespace pf
