#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/SocketError.h"

namespace pf {

class BinaryStream;
class ServerSocket;

// A TCP client connection with optional TLS, event driven on the application's loop.
//
// Events (virtual Event_X, whose default calls the std::function member X when set) are always
// raised from the loop, never inside a call the owner made. The order is Connected, then
// DataAvailable for new bytes, then at most one Error; every byte received before the peer closed
// is announced by a DataAvailable before the Error 102 (or 104). A handler may Close, Connect
// again or destroy the socket inside any event; nothing of the old connection is raised after.
//
// Close() is silent. Disconnect() closes too, and then raises Error with 102 as a peer close
// would, so an owner can end a connection through its usual close path.
//
// Secure connections verify the server's certificate chain and host name with Qt's defaults;
// ConnectionType is kept for callers but never lowers that.
//
// Tunnel: with TunnelHost set, Address and Port name an HTTP proxy. Connect opens a plain
// connection to it, sends "CONNECT TunnelHost:TunnelPort HTTP/1.1" and reads the proxy's answer
// head. A 2xx answer opens the tunnel; when Secure, TLS is then spoken with the origin inside it,
// its certificate checked against TunnelHost. Connected is raised only once the tunnel (and TLS)
// is up, and anything written before that waits, so no request byte reaches the proxy in clear.
// Any other answer, or a close before the answer, raises Error with kSocketProxyError.
//
// Memory: at most one read block (kReadBlock) is held per plain connection, read straight from
// the kernel, and about two more for TLS in Qt; past that the socket stops reading and TCP holds
// the peer back until the owner takes bytes. BytesAvailable never grows past kReadBlock before the
// peer's close, so an owner that waits for more must consume what it has; it gets DataAvailable
// again while more waits.
class TCPSocket {
 public:
  TCPSocket();
  virtual ~TCPSocket();
  TCPSocket(const TCPSocket&) = delete;
  TCPSocket& operator=(const TCPSocket&) = delete;

  std::string Address;  // host name or IP literal
  int Port = 0;
  bool Secure = false;     // TLS, verified
  int ConnectionType = 0;  // accepted for compatibility, has no effect
  std::string CaFile;      // extra trusted CA certificates (PEM) for this socket only

  std::string TunnelHost;           // origin reached through the proxy at Address:Port; empty: none
  int TunnelPort = 0;               // the origin's port
  std::string TunnelAuthorization;  // value of a Proxy-Authorization line; empty: no line
  // For a plain connection that reads a head and closes: opened with the smallest receive
  // buffer and a small segment size, so that the peer's kernel takes little more than the head
  // before the close (what a server wrote counts as sent, read or not).
  bool NarrowWindow = false;

  static constexpr std::size_t kReadBlock = 512 * 1024;
  // ReceiveInto moves batches of at most kReceiveBatch for at most kReceiveSlice, then lets the
  // loop turn: five connections at disk speed must not hold other events back.
  static constexpr int64_t kReceiveBatch = 1024 * 1024;
  static constexpr std::chrono::microseconds kReceiveSlice{1000};

  // Extra CA certificates (PEM file) trusted by every secure socket of the process, on top of
  // the system's. Returns false when the file holds no certificate.
  static bool AddTrustedCaFile(const std::string& pemPath);
  static void ClearTrustedCaFiles();

  void Connect();
  void Write(std::string_view bytes);
  std::string ReadAll();
  std::string Read(std::size_t n);
  std::string Lookahead() const;  // everything buffered, left in place
  // Zero-copy access to the buffered bytes; valid until the next call that reads or until the
  // next loop turn. Skip drops bytes from the front.
  std::string_view Peek() const;
  void Skip(std::size_t n);
  std::size_t BytesAvailable() const;
  // The most bytes buffered here (at most kReadBlock, the default) until the owner takes some:
  // a small limit while a head is awaited leaves the body in the kernel. Raising it reads on.
  void SetReadLimit(std::size_t bytes);
  // A NarrowWindow connection whose answer is read on after all: its receive buffer grows to
  // `bytes`, so that the peer sends more than a few segments a round trip.
  void WidenReceiveBuffer(int bytes);
  void Purge();  // drops the buffered bytes
  // Plain connections, once nothing is buffered here: moves up to `max` received bytes from the
  // kernel straight into `file` at its position, without a copy through user space. From the
  // first call on, bytes that arrive are left in the kernel and announced by DataAvailable with
  // nothing buffered, for the owner to take this way (any byte buffered is taken first). Answers
  // the bytes moved (0: none waiting, or not possible on this connection), -1 when the file
  // failed (file.LastErrorCode()). The end of the connection arrives as Error, as always.
  int64_t ReceiveInto(BinaryStream& file, int64_t max);
  void Poll();       // queues a check that raises DataAvailable when bytes are buffered
  bool Eof() const;  // nothing buffered and no open connection
  bool IsConnected() const;
  void Close();
  void Disconnect();
  int LastErrorCode() const;
  std::string LastErrorText() const;  // detail for logs (never holds request data)
  // Why the last TLS failure happened (a TlsCause); kTlsNoCause after any other error.
  int LastTlsCause() const;

  std::function<void(TCPSocket&)> Connected;
  std::function<void(TCPSocket&)> DataAvailable;
  std::function<void(TCPSocket&)> Error;

 protected:
  virtual void Event_Connected();
  virtual void Event_DataAvailable();
  virtual void Event_Error();

 private:
  friend class ServerSocket;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pf
