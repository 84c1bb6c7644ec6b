#pragma once

namespace pf {

// Values of TCPSocket::LastErrorCode and of ServerSocket's Error event. The numbers are the
// ones the socket users test: 102 is the peer's orderly close, everything else is a failure.
enum SocketErrorCode : int {
  kSocketNoError = 0,
  kSocketOpenDriverError = 100,       // unclassified failure of the socket layer
                                      // 101: not used
  kSocketLostConnection = 102,        // the peer closed the connection (or Disconnect was called)
  kSocketNameResolutionFailed = 103,  // the host name could not be resolved
  kSocketConnectionReset = 104,       // the peer reset the connection (RST)
  kSocketAddressInUse = 105,          // a server could not bind its address and port
  kSocketInvalidState = 106,          // the operation does not fit the socket's state (no address)
  kSocketInvalidPort = 107,           // port outside 1..65535 (0 allowed for a server)
  kSocketOutOfMemory = 108,
  kSocketConnectionRefused = 110,  // nothing listens on the address and port
  kSocketTimedOut = 111,           // the network layer gave up waiting
  kSocketTlsFailed = 112,          // handshake failed, untrusted certificate, wrong host name
  kSocketProxyError = 113,
  kSocketNetworkError = 114,  // unreachable network or host, other transport failures
};

// Why a TLS connection failed (kSocketTlsFailed), as far as the certificate check or the
// handshake tells; the order is the order of the checks, the trust of the chain first.
enum TlsCause : int {
  kTlsNoCause = 0,
  kTlsSelfSigned = 1,    // the certificate, or its chain, is signed by itself
  kTlsUntrusted = 2,     // signed by nobody trusted here
  kTlsNotYetValid = 3,   // before its validity
  kTlsExpired = 4,       // past its validity
  kTlsRevoked = 5,       // revoked by its issuer
  kTlsHostMismatch = 6,  // for another host name
  kTlsHandshake = 7,     // no TLS handshake came about (no TLS on that port, nothing in common)
};

// The cause of a QSslError::SslError value (given as int); kTlsNoCause for one not listed.
int TlsCauseFromQt(int qtSslError);

// Short English name of a code, for logs and test messages.
const char* SocketErrorName(int code);

// Maps a QAbstractSocket::SocketError value (given as int so that this header needs no Qt).
int SocketErrorFromQt(int qtSocketError);

}  // namespace pf
