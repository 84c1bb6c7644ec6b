#pragma once

// Inside of TCPSocket, shared with ServerSocket (which hands accepted connections over).
// Not for use outside src/platform/net.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/CatchAtEnd.h"
#include "platform/io/BinaryStream.h"
#include "platform/io/UniqueFd.h"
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

using UniqueFd = pf::io::UniqueFd;

// Qt folds a reset (ECONNRESET) into "remote host closed". The kernel still knows: after a FIN
// the connection waits in CLOSE_WAIT for our close, after a RST it is CLOSE at once.
inline bool WasReset(int fd) {
  if (fd < 0) return false;
  tcp_info info{};
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return false;
  return info.tcpi_state == TCP_CLOSE;
}

// Request-target and Host value of a CONNECT: "host:port", an IPv6 literal in brackets.
inline std::string AuthorityOf(const std::string& host, int port) {
  const bool v6 = host.find(':') != std::string::npos && host.front() != '[';
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Status of a proxy's answer head ("HTTP/1.1 200 Connection established"), 0 when malformed.
inline int StatusOf(const std::string& statusLine) {
  if (statusLine.rfind("HTTP/", 0) != 0) return 0;
  const auto sp = statusLine.find(' ');
  if (sp == std::string::npos || statusLine.size() < sp + 4) return 0;
  int status = 0;
  for (std::size_t i = sp + 1; i < sp + 4; ++i) {
    const char c = statusLine[i];
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

constexpr std::size_t kMaxTunnelHead = 16 * 1024;

// The segment size a narrow connection announces: a head fits in a few segments, and a server
// sizes its send buffer by it.
constexpr int kNarrowSegment = 256;

inline int CodeOfErrno(int e) {
  switch (e) {
    case ECONNREFUSED:
      return kSocketConnectionRefused;
    case ETIMEDOUT:
      return kSocketTimedOut;
    case ENOMEM:
    case ENOBUFS:
      return kSocketOutOfMemory;
    default:
      return kSocketNetworkError;
  }
}

// The socket address of `a` and `port`; 0 when `a` is neither IPv4 nor IPv6.
inline socklen_t SocketAddress(const QHostAddress& a, quint16 port, sockaddr_storage& out) {
  out = {};
  if (a.protocol() == QAbstractSocket::IPv4Protocol) {
    auto* in = reinterpret_cast<sockaddr_in*>(&out);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(a.toIPv4Address());
    return sizeof *in;
  }
  if (a.protocol() == QAbstractSocket::IPv6Protocol) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&out);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = a.toIPv6Address();
    std::memcpy(&in6->sin6_addr, &bytes, sizeof in6->sin6_addr);
    return sizeof *in6;
  }
  return 0;
}

// Runs a handler where the loop calls in: a run-time error is reported and ends only the handler,
// since nothing may cross Qt. Anything else (a killed thread unwinding) is dropped here; that
// thread unwinds again at its next Sleep or Yield.
template <class F>
void RaiseGuarded(std::string_view className, std::string_view event, F&& handler) {
  try {
    CatchAtEnd(className, event, std::forward<F>(handler));
  } catch (...) {
  }
}

}  // namespace net_detail

struct TCPSocket::Impl {
  explicit Impl(TCPSocket& o) : owner(o) {}

  QObject ctx;  // first member: destroyed last, taking any socket still waiting for deleteLater
  TCPSocket& owner;
  // Child of ctx: a QSslSocket for a secure connection, else a plain QTcpSocket, so that a
  // process that speaks only plain HTTP never loads the TLS library.
  QTcpSocket* sock = nullptr;
  net_detail::UniqueFd watch;  // duplicate of the connection's descriptor, see WasReset
  std::uint64_t gen = 0;  // bumped on every Connect/Close: signals of older sockets are dropped
  ByteBuffer rx;
  std::size_t readLimit = kReadBlock;  // the owner's: kept across connections
  // Head: waiting for the proxy's answer to CONNECT; Tls: handshake with the origin inside the
  // tunnel. Until the tunnel is open the owner's writes wait in heldWrites.
  enum class Tunnel { None, Head, Tls } tunnel = Tunnel::None;
  std::string tunnelHead;
  std::string heldWrites;
  bool drainQueued = false;
  // A plain connection is read straight from the kernel into rx, without Qt's own buffer.
  bool unbuffered = false;
  // The owner takes received bytes from the kernel itself (ReceiveInto); kernelReady: Qt said
  // more is there.
  bool direct = false;
  bool kernelReady = false;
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
  int tlsCause = kTlsNoCause;  // of the last TLS failure
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::function<void()> closedHook;  // set by ServerSocket for the sockets it owns
  // NarrowWindow: the connection is made here, on a socket whose options are set before its
  // SYN, and handed to Qt once it is up.
  QSocketNotifier* connecting = nullptr;
  net_detail::UniqueFd connectingFd;
  QList<QHostAddress> narrowAddresses;
  quint16 narrowPort = 0;
  int lookupId = -1;

  void Schedule() {
    if (pumpQueued) return;
    pumpQueued = true;
    QMetaObject::invokeMethod(
        &ctx, [this] { Pump(); }, Qt::QueuedConnection);
  }

  QSslSocket* Tls() const { return qobject_cast<QSslSocket*>(sock); }

  void ResetEvents() {
    connectedPending = newData = pollPending = errorPending = kernelReady = false;
  }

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
    bool ended = false;
    {
      const PumpScope scope(*this, token);
      if (connectedPending) {
        connectedPending = false;
        Raise("Connected", &TCPSocket::Event_Connected);
        if (!*token || gen != g) return;
      }
      if (newData || pollPending || kernelReady) {
        const bool kernel = kernelReady;
        newData = pollPending = kernelReady = false;
        if (!rx.Empty() || kernel) {
          Raise("DataAvailable", &TCPSocket::Event_DataAvailable);
          if (!*token || gen != g) return;
        }
      }
      if (errorPending && !newData) {
        errorPending = false;
        Raise("Error", &TCPSocket::Event_Error);
        if (!*token) return;
        ended = gen == g;
      }
    }
    if (ended && closedHook) closedHook();
  }

  // Holds pumpDepth for one Pump, whichever way it leaves; a socket its handler destroyed is left
  // alone.
  class PumpScope {
   public:
    PumpScope(Impl& d, const std::shared_ptr<bool>& token) : d_(d), token_(token) {
      ++d_.pumpDepth;
    }
    ~PumpScope() {
      if (!*token_) return;
      --d_.pumpDepth;
      if (d_.pumpAgain) {
        d_.pumpAgain = false;
        d_.Schedule();
      }
    }
    PumpScope(const PumpScope&) = delete;
    PumpScope& operator=(const PumpScope&) = delete;

   private:
    Impl& d_;
    const std::shared_ptr<bool>& token_;
  };

  void Raise(std::string_view event, void (TCPSocket::*handler)()) {
    TCPSocket& o = owner;  // the handler may destroy this Impl
    net_detail::RaiseGuarded("TCPSocket", event, [&o, handler] { (o.*handler)(); });
  }

  void Fail(int c, std::string text) {
    code = c;
    errorText = std::move(text);
    errorPending = true;
    Schedule();
  }

  // Takes what Qt has read, up to kReadBlock buffered here unless `all` (the connection is about
  // to go and nothing may be left behind).
  void Drain(bool all = false) {
    if (tunnel == Tunnel::Head) return ReadTunnelHead();
    if (unbuffered) return DrainUnbuffered(all);
    for (;;) {
      qint64 n = sock->bytesAvailable();
      if (n <= 0) break;
      if (!all) {
        // Full here: still tell an owner that leaves bytes behind that more are waiting.
        if (rx.Size() >= readLimit) {
          newData = true;
          break;
        }
        n = std::min<qint64>(n, static_cast<qint64>(readLimit - rx.Size()));
      }
      char* p = rx.Reserve(static_cast<std::size_t>(n));
      const qint64 got = sock->read(p, n);
      if (got <= 0) break;
      rx.Commit(static_cast<std::size_t>(got));
      newData = true;
    }
    if (newData) Schedule();
  }

  // Unbuffered, Qt announces a readable socket once and waits for a read; a read that fails
  // is the end of the connection, which Qt then reports to no one.
  void DrainUnbuffered(bool all) {
    if (direct && !all && rx.Empty()) {
      kernelReady = true;  // left where it is, for ReceiveInto
      return Schedule();
    }
    for (;;) {
      if (!all && rx.Size() >= readLimit) {
        newData = true;
        break;
      }
      const std::size_t room = all ? kReadBlock : readLimit - rx.Size();
      char* p = rx.Reserve(room);
      const qint64 got = sock->read(p, static_cast<qint64>(room));
      if (got < 0) {
        if (!all) {
          if (newData) Schedule();
          return OnError(sock->error());
        }
        break;
      }
      if (got == 0) break;
      rx.Commit(static_cast<std::size_t>(got));
      newData = true;
    }
    if (newData) Schedule();
  }

  // The owner took bytes: Qt stops announcing what it already holds, so fetch it on the next
  // turn (which also lets Qt read from the kernel again).
  void ResumeReading() {
    if (!sock || drainQueued || tunnel == Tunnel::Head || rx.Size() >= readLimit) return;
    if (!unbuffered && sock->bytesAvailable() <= 0) return;
    drainQueued = true;
    const auto g = gen;
    QMetaObject::invokeMethod(
        &ctx,
        [this, g] {
          if (g != gen) return;
          drainQueued = false;
          if (sock) Drain();
        },
        Qt::QueuedConnection);
  }

  int64_t ReceiveInto(BinaryStream& file, int64_t max) {
    if (!sock || !unbuffered || !established || !rx.Empty() || max <= 0) return 0;
    direct = true;
    kernelReady = false;
    const int fd = static_cast<int>(sock->socketDescriptor());
    const auto until = std::chrono::steady_clock::now() + kReceiveSlice;
    int64_t moved = 0;
    bool ended = false, more = false;
    while (moved < max) {
      const int64_t want = std::min(max - moved, kReceiveBatch);
      const int64_t n = file.ReceiveFrom(fd, want, &ended);
      if (n < 0) return -1;
      moved += n;
      if (ended || n < want) break;
      if (std::chrono::steady_clock::now() >= until) {
        more = moved < max;
        break;
      }
    }
    if (more) {
      kernelReady = true;  // more may wait: taken on the next turn
      Schedule();
    } else {
      Rearm();  // at the end, Qt's own read learns of the close or reset and it is reported
    }
    return moved;
  }

  // Unbuffered, Qt announces the socket again only after a read of its own: one byte, which
  // the owner gets first if one arrived meanwhile.
  void Rearm() {
    char* p = rx.Reserve(1);
    const qint64 got = sock->read(p, 1);
    if (got > 0) {
      rx.Commit(1);
      newData = true;
      Schedule();
    } else if (got < 0) {
      OnError(sock->error());
    }
  }

  void OnConnected() {
    watch.Reset(::dup(static_cast<int>(sock->socketDescriptor())));
    if (tunnel == Tunnel::Head) return SendConnect();
    if (!Tls()) OnEstablished();  // TLS: once encrypted
  }

  void OnEstablished() {
    established = true;
    tunnel = Tunnel::None;
    connectedPending = true;
    if (!heldWrites.empty()) {
      sock->write(heldWrites.data(), static_cast<qint64>(heldWrites.size()));
      heldWrites.clear();
    }
    Schedule();
  }

  void SendConnect() {
    const std::string authority = net_detail::AuthorityOf(owner.TunnelHost, owner.TunnelPort);
    std::string request = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (!owner.TunnelAuthorization.empty())
      request += "Proxy-Authorization: " + owner.TunnelAuthorization + "\r\n";
    request += "\r\n";
    sock->write(request.data(), static_cast<qint64>(request.size()));
  }

  // The proxy's answer to CONNECT, up to its blank line.
  void ReadTunnelHead() {
    const QByteArray got = sock->readAll();
    tunnelHead.append(got.constData(), static_cast<std::size_t>(got.size()));
    const auto crlf = tunnelHead.find("\r\n\r\n");
    const auto lf = tunnelHead.find("\n\n");
    const auto end = std::min(crlf == std::string::npos ? crlf : crlf + 4,
                              lf == std::string::npos ? lf : lf + 2);
    if (end == std::string::npos) {
      if (tunnelHead.size() > net_detail::kMaxTunnelHead)
        Abandon(kSocketProxyError, "proxy answer head too long");
      return;
    }
    std::string statusLine = tunnelHead.substr(0, tunnelHead.find_first_of("\r\n"));
    std::string rest = tunnelHead.substr(end);
    tunnelHead.clear();
    const int status = net_detail::StatusOf(statusLine);
    if (status < 200 || status > 299)
      return Abandon(kSocketProxyError, "proxy refused the tunnel: " + statusLine);
    if (QSslSocket* tls = Tls()) {
      // The server speaks only after our hello: bytes now are not from the origin's TLS.
      if (!rest.empty()) return Abandon(kSocketProxyError, "proxy sent data before TLS");
      tunnel = Tunnel::Tls;
      tls->startClientEncryption();
      return;
    }
    if (!rest.empty()) {
      char* p = rx.Reserve(rest.size());
      std::copy(rest.begin(), rest.end(), p);
      rx.Commit(rest.size());
      newData = true;
    }
    OnEstablished();
  }

  // Inside the socket's own signal: detach now, delete on a later turn.
  void Detach() {
    QObject::disconnect(sock, nullptr, &ctx, nullptr);
    sock->deleteLater();
    sock = nullptr;
    watch.Reset();
    established = false;
    tunnel = Tunnel::None;
    tunnelHead.clear();
    heldWrites.clear();
  }

  void Abandon(int c, std::string text) {
    Detach();
    Fail(c, std::move(text));
  }

  void OnError(QAbstractSocket::SocketError e) {
    if (tunnel == Tunnel::Head) {
      return Abandon(kSocketProxyError, "proxy connection ended before the tunnel opened: " +
                                            sock->errorString().toStdString());
    }
    Drain(true);
    int c = SocketErrorFromQt(e);
    if (c == kSocketLostConnection && net_detail::WasReset(watch.Get())) c = kSocketConnectionReset;
    // A handshake that failed with no certificate to blame never came about.
    if (c == kSocketTlsFailed && tlsCause == kTlsNoCause) tlsCause = kTlsHandshake;
    std::string text = sock->errorString().toStdString();
    if (!errorText.empty()) text += " (" + errorText + ")";
    Abandon(c, std::move(text));
  }

  void Attach() {
    sock->setReadBufferSize(static_cast<qint64>(kReadBlock));
    const auto g = gen;
    QObject::connect(sock, &QAbstractSocket::connected, &ctx, [this, g] {
      if (g == gen) OnConnected();
    });
    QObject::connect(sock, &QIODevice::readyRead, &ctx, [this, g] {
      if (g == gen) Drain();
    });
    QObject::connect(sock, &QAbstractSocket::errorOccurred, &ctx,
                     [this, g](QAbstractSocket::SocketError e) {
                       if (g == gen) OnError(e);
                     });
    QSslSocket* tls = Tls();
    if (!tls) return;
    QObject::connect(tls, &QSslSocket::encrypted, &ctx, [this, g] {
      if (g == gen) OnEstablished();
    });
    QObject::connect(tls, &QSslSocket::sslErrors, &ctx, [this, g](const QList<QSslError>& errs) {
      if (g != gen) return;
      for (const QSslError& err : errs) {
        if (!errorText.empty()) errorText += "; ";
        errorText += err.errorString().toStdString();
        // The first check that failed names the cause, as the chain is checked before the name.
        const int cause = TlsCauseFromQt(err.error());
        if (cause != kTlsNoCause && (tlsCause == kTlsNoCause || cause < tlsCause)) tlsCause = cause;
      }
    });
  }

  void ConnectNarrow(const QString& host, quint16 port) {
    narrowPort = port;
    QHostAddress literal;
    if (literal.setAddress(host)) {
      narrowAddresses = {literal};
      return NextNarrow(0);
    }
    const auto g = gen;
    lookupId = QHostInfo::lookupHost(host, &ctx, [this, g](const QHostInfo& info) {
      if (g != gen) return;
      lookupId = -1;
      if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        return Fail(kSocketNameResolutionFailed, info.errorString().toStdString());
      narrowAddresses = info.addresses();
      NextNarrow(0);
    });
  }

  // Tries the next address; `lastErrno` is why the one before failed.
  void NextNarrow(int lastErrno) {
    while (!narrowAddresses.isEmpty()) {
      sockaddr_storage address;
      const socklen_t length =
          net_detail::SocketAddress(narrowAddresses.takeFirst(), narrowPort, address);
      if (length == 0) continue;
      net_detail::UniqueFd fd;
      fd.Reset(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      if (fd.Get() < 0) {
        lastErrno = errno;
        continue;
      }
      const int smallest = 1;  // the kernel rounds it up to its minimum
      const int segment = net_detail::kNarrowSegment;
      ::setsockopt(fd.Get(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
      ::setsockopt(fd.Get(), IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
      if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0 &&
          errno != EINPROGRESS) {
        lastErrno = errno;
        continue;
      }
      connectingFd.Reset(fd.Release());
      connecting = new QSocketNotifier(connectingFd.Get(), QSocketNotifier::Write, &ctx);
      const auto g = gen;
      QObject::connect(connecting, &QSocketNotifier::activated, &ctx, [this, g] {
        if (g == gen) NarrowConnected();
      });
      return;
    }
    Fail(net_detail::CodeOfErrno(lastErrno),
         lastErrno != 0 ? std::strerror(lastErrno) : "no usable address");
  }

  void NarrowConnected() {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(connectingFd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    connecting->setEnabled(false);
    connecting->deleteLater();  // inside its own signal
    connecting = nullptr;
    if (error != 0) {
      connectingFd.Reset();
      return NextNarrow(error);
    }
    narrowAddresses.clear();
    sock = new QTcpSocket(&ctx);
    Attach();
    const int fd = connectingFd.Release();
    if (!sock->setSocketDescriptor(fd, QAbstractSocket::ConnectedState,
                                   QIODevice::ReadWrite | QIODevice::Unbuffered)) {
      ::close(fd);
      delete sock;
      sock = nullptr;
      return Fail(kSocketOpenDriverError, "connection not taken by the socket layer");
    }
    unbuffered = sock->openMode().testFlag(QIODevice::Unbuffered);
    OnConnected();
  }

  void StopNarrow() {
    if (connecting) {
      connecting->setEnabled(false);
      connecting->deleteLater();
      connecting = nullptr;
    }
    connectingFd.Reset();
    narrowAddresses.clear();
    if (lookupId >= 0) QHostInfo::abortHostLookup(std::exchange(lookupId, -1));
  }

  // Ends the connection without any event.
  void Drop() {
    StopNarrow();
    if (sock) {
      QObject::disconnect(sock, nullptr, &ctx, nullptr);
      sock->abort();
      sock->deleteLater();
      sock = nullptr;
    }
    watch.Reset();  // after abort: the duplicate kept the connection open until now
    established = false;
    tunnel = Tunnel::None;
    tunnelHead.clear();
    heldWrites.clear();
    drainQueued = false;
    unbuffered = false;
    direct = false;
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
    tlsCause = kTlsNoCause;
    sock = new QTcpSocket(&ctx);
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
