/*
 * Public face of the client socket: it checks the settings, picks one of four ways to connect, and
 * hands buffered bytes to the owner, while Impl does the work behind it. Bytes gather in Impl's
 * buffer, and the calls that take some ask Impl to read on. Failures are stored and queued, so
 * Error comes from a later loop turn, even for a bad port.
 */
#include "platform/net/TCPSocket.h"

#include "platform/net/TCPSocketImpl.h"

#include <sys/socket.h>

namespace pf {

using net_detail::ProcessCas;

TCPSocket::TCPSocket() : d_(std::make_unique<Impl>(*this)) {}

// The flag goes false first: a Pump still on the stack shares it and must not touch the destroyed
// Impl.
TCPSocket::~TCPSocket() {
  *d_->alive = false;
  d_->Drop();
}

bool TCPSocket::AddTrustedCaFile(const std::string& pemPath) {
  const auto certs = QSslCertificate::fromPath(QString::fromStdString(pemPath), QSsl::Pem);
  // TlsConfiguration reads this list at each secure connect, so connections already open are
  // unaffected.
  ProcessCas() += certs;
  return !certs.isEmpty();
}

void TCPSocket::ClearTrustedCaFiles() {
  ProcessCas().clear();
}

namespace {

// Matches the last label only, in any case: "a.INVALID." loses its final dot and matches at index
// 2, while "notinvalid" fails because a 't' precedes the suffix.
bool IsInvalidName(std::string name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
  constexpr std::string_view kTld = "invalid";
  if (name.size() < kTld.size()) return false;
  const std::size_t at = name.size() - kTld.size();
  if (at > 0 && name[at - 1] != '.') return false;
  for (std::size_t i = 0; i < kTld.size(); ++i)
    if ((name[at + i] | 0x20) != kTld[i]) return false;
  return true;
}

}  // namespace

void TCPSocket::Connect() {
  // Drop also raises the generation number, so signals and queued reads of the previous connection
  // are ignored.
  d_->Drop();
  d_->rx.Clear();
  d_->code = 0;
  d_->errorText.clear();
  d_->tlsCause = kTlsNoCause;
  if (Address.empty()) return d_->Fail(kSocketInvalidState, "no address");
  if (Port < 1 || Port > 65535) return d_->Fail(kSocketInvalidPort, "invalid port");
  // RFC 6761: a name under "invalid" never resolves, and is never sent to a resolver.
  if (IsInvalidName(Address)) return d_->Fail(kSocketNameResolutionFailed, "reserved name");
  const bool tunnelled = !TunnelHost.empty();
  if (tunnelled && (TunnelPort < 1 || TunnelPort > 65535))
    return d_->Fail(kSocketInvalidPort, "invalid tunnel port");
  if (Secure && !QSslSocket::supportsSsl()) return d_->Fail(kSocketTlsFailed, "no TLS support");
  if (NarrowWindow && !Secure && !tunnelled)
    return d_->ConnectNarrow(QString::fromStdString(Address), static_cast<quint16>(Port));
  QSslSocket* tls = Secure ? new QSslSocket(&d_->ctx) : nullptr;
  d_->sock = tls ? tls : new QTcpSocket(&d_->ctx);
  d_->Attach();
  const QString host = QString::fromStdString(Address);
  const auto port = static_cast<quint16>(Port);
  if (tunnelled) {
    // TLS starts once the proxy has opened the tunnel; the name checked is the origin's.
    if (tls) {
      tls->setSslConfiguration(d_->TlsConfiguration());
      tls->setPeerVerifyName(QString::fromStdString(TunnelHost));
    }
    // Set before connecting, since OnConnected sends the CONNECT request only in this state.
    d_->tunnel = Impl::Tunnel::Head;
    d_->sock->connectToHost(host, port);
  } else if (tls) {
    tls->setSslConfiguration(d_->TlsConfiguration());
    tls->setPeerVerifyName(host);
    tls->connectToHostEncrypted(host, port);
  } else {
    // Makes Drain read straight from the kernel; it must match the open mode on the next line.
    d_->unbuffered = true;
    d_->sock->connectToHost(host, port, QIODevice::ReadWrite | QIODevice::Unbuffered);
  }
}

void TCPSocket::Write(std::string_view bytes) {
  if (!d_->sock || bytes.empty()) return;
  // Held until OnEstablished sends them, after the tunnel and any TLS are up.
  if (d_->tunnel != Impl::Tunnel::None) {
    d_->heldWrites.append(bytes);
    return;
  }
  d_->sock->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string TCPSocket::ReadAll() {
  std::string out(d_->rx.View());
  d_->rx.Clear();
  d_->ResumeReading();
  return out;
}

std::string TCPSocket::Read(std::size_t n) {
  const auto view = d_->rx.View();
  // substr caps n at what is buffered: asking for 10 with 4 waiting gives 4.
  std::string out(view.substr(0, n));
  d_->rx.Consume(out.size());
  d_->ResumeReading();
  return out;
}

std::string TCPSocket::Lookahead() const {
  return std::string(d_->rx.View());
}
std::string_view TCPSocket::Peek() const {
  return d_->rx.View();
}
void TCPSocket::Skip(std::size_t n) {
  d_->rx.Consume(n);
  d_->ResumeReading();
}
std::size_t TCPSocket::BytesAvailable() const {
  return d_->rx.Size();
}
void TCPSocket::SetReadLimit(std::size_t bytes) {
  // A limit of 0 becomes 1, as with 0 the buffer would always count as full and nothing would be
  // read.
  d_->readLimit = std::clamp<std::size_t>(bytes, 1, kReadBlock);
  d_->ResumeReading();
}
void TCPSocket::WidenReceiveBuffer(int bytes) {
  if (!d_->sock) return;
  const int fd = static_cast<int>(d_->sock->socketDescriptor());
  if (fd >= 0) (void)::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}
void TCPSocket::Purge() {
  d_->rx.Clear();
  d_->ResumeReading();
}

int64_t TCPSocket::ReceiveInto(BinaryStream& file, int64_t max) {
  return d_->ReceiveInto(file, max);
}

void TCPSocket::Poll() {
  d_->pollPending = true;
  d_->Schedule();
}

// Bytes left after a peer's close keep this false until taken; before a connection is up it is
// true.
bool TCPSocket::Eof() const {
  return d_->rx.Empty() && !IsConnected();
}
bool TCPSocket::IsConnected() const {
  return d_->sock && d_->established;
}

void TCPSocket::Close() {
  d_->Drop();
  if (d_->closedHook) d_->closedHook();
}

void TCPSocket::Disconnect() {
  if (!d_->sock) return;
  if (d_->established) d_->sock->flush();
  // Must precede Fail, because Drop clears pending events and would wipe the queued Error.
  d_->Drop();
  d_->Fail(kSocketLostConnection, "disconnected");
}

int TCPSocket::LastErrorCode() const {
  return d_->code;
}
std::string TCPSocket::LastErrorText() const {
  return d_->errorText;
}
int TCPSocket::LastTlsCause() const {
  return d_->code == kSocketTlsFailed ? d_->tlsCause : kTlsNoCause;
}

void TCPSocket::Event_Connected() {
  if (Connected) Connected(*this);
}

void TCPSocket::Event_DataAvailable() {
  if (DataAvailable) DataAvailable(*this);
}

void TCPSocket::Event_Error() {
  if (Error) Error(*this);
}

}  // namespace pf
