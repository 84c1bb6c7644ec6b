/*
 * Turns Qt's socket and certificate errors into the library's own codes and causes, and those
 * codes into fixed English text. The functions keep no state and take plain ints, so a value
 * without a case falls through to a default instead of failing. On a Qt error signal, TCPSocket's
 * Impl maps the socket error to the code it stores, and each reported certificate error to a
 * candidate cause.
 */
#include "platform/net/SocketError.h"

#include <QAbstractSocket>
#include <QSslError>

namespace pf {

const char* SocketErrorName(int code) {
  switch (code) {
    case kSocketNoError:
      return "no error";
    case kSocketOpenDriverError:
      return "socket failure";
    case kSocketLostConnection:
      return "connection closed by peer";
    case kSocketNameResolutionFailed:
      return "name resolution failed";
    case kSocketConnectionReset:
      return "connection reset by peer";
    case kSocketAddressInUse:
      return "address in use";
    case kSocketInvalidState:
      return "invalid state";
    case kSocketInvalidPort:
      return "invalid port";
    case kSocketOutOfMemory:
      return "out of memory";
    case kSocketConnectionRefused:
      return "connection refused";
    case kSocketTimedOut:
      return "timed out";
    case kSocketTlsFailed:
      return "TLS failure";
    case kSocketProxyError:
      return "proxy error";
    case kSocketNetworkError:
      return "network error";
  }
  // Reached for numbers without a case, such as the unused 101, so the result is never null.
  return "unknown socket error";
}

// No Qt value yields kSocketConnectionReset: Qt reports a reset as a remote close, and
// Impl::OnError changes 102 to 104 after asking the kernel.
int SocketErrorFromQt(int qtSocketError) {
  using E = QAbstractSocket::SocketError;
  switch (static_cast<E>(qtSocketError)) {
    case E::RemoteHostClosedError:
      return kSocketLostConnection;
    case E::HostNotFoundError:
      return kSocketNameResolutionFailed;
    case E::ConnectionRefusedError:
      return kSocketConnectionRefused;
    case E::SocketTimeoutError:
      return kSocketTimedOut;
    case E::AddressInUseError:
      return kSocketAddressInUse;
    case E::SocketAddressNotAvailableError:
      return kSocketAddressInUse;
    case E::SocketResourceError:
      return kSocketOutOfMemory;
    case E::SslHandshakeFailedError:
    case E::SslInternalError:
    case E::SslInvalidUserDataError:
      return kSocketTlsFailed;
    case E::ProxyAuthenticationRequiredError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyConnectionTimeoutError:
    case E::ProxyNotFoundError:
    case E::ProxyProtocolError:
      return kSocketProxyError;
    case E::NetworkError:
    case E::TemporaryError:
      return kSocketNetworkError;
    case E::OperationError:
      return kSocketInvalidState;
    // An unlisted error still gets a non-zero code, so a failure cannot read as kSocketNoError.
    default:
      return kSocketOpenDriverError;
  }
}

// The caller keeps the lowest cause, so a certificate that is both expired (4) and self-signed (1)
// counts as self-signed.
int TlsCauseFromQt(int qtSslError) {
  using E = QSslError::SslError;
  switch (static_cast<E>(qtSslError)) {
    case E::SelfSignedCertificate:
    case E::SelfSignedCertificateInChain:
      return kTlsSelfSigned;
    case E::UnableToGetIssuerCertificate:
    case E::UnableToGetLocalIssuerCertificate:
    case E::UnableToVerifyFirstCertificate:
    case E::UnableToDecodeIssuerPublicKey:
    case E::CertificateSignatureFailed:
    case E::InvalidCaCertificate:
    case E::CertificateUntrusted:
    case E::CertificateRejected:
    case E::NoPeerCertificate:
      return kTlsUntrusted;
    case E::CertificateNotYetValid:
      return kTlsNotYetValid;
    case E::CertificateExpired:
      return kTlsExpired;
    case E::CertificateRevoked:
      return kTlsRevoked;
    case E::HostNameMismatch:
      return kTlsHostMismatch;
    // The caller skips this value; if no error names a cause, a failed handshake ends as
    // kTlsHandshake.
    default:
      return kTlsNoCause;
  }
}

}  // namespace pf
