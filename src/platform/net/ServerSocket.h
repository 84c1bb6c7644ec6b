#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/net/PeerOwner.h"
#include "platform/net/TCPSocket.h"

namespace pf {

// A listening TCP socket with a pool of waiting connection sockets.
//
// The pool is filled to MinimumSocketsAvailable through Event_AddSocket (default: the AddSocket
// member, else a plain TCPSocket). Each accepted connection goes to a pool socket, which then
// raises Connected, DataAvailable and Error as a client socket does. At most
// MaximumSocketsConnected connections are served at once; one more is closed as soon as it is
// accepted, or, with PauseAtMaximum, held unserved (and accepting paused, so that the rest wait
// in the kernel's queue, which is as long as the system allows) until a connection ends. The server
// owns its sockets: a connection socket is discarded on a later loop turn once its connection has
// ended (Close, Disconnect, or the Error event has been handled).
//
// Listens on 127.0.0.1 unless Address says otherwise. Port 0 picks a free port, written back to
// Port by Listen.
class ServerSocket {
 public:
  ServerSocket();
  virtual ~ServerSocket();
  ServerSocket(const ServerSocket&) = delete;
  ServerSocket& operator=(const ServerSocket&) = delete;

  std::string Address = "127.0.0.1";
  int Port = 0;
  int MinimumSocketsAvailable = 2;
  int MaximumSocketsConnected = 10;
  bool PauseAtMaximum = false;
  // Each connection's other end is looked up as it is accepted (LoopbackPeerOwner), and every
  // connection waiting then is taken and looked up before any of them is served.
  bool LookUpPeers = false;

  void Listen();         // a failure is raised as Error on the next loop turn
  void StopListening();  // established connections go on
  bool IsListening() const;
  int ActiveConnections() const;
  int SocketsAvailable() const;  // the pool's size
  int LastErrorCode() const;

  std::function<std::unique_ptr<TCPSocket>(ServerSocket&)> AddSocket;
  std::function<void(ServerSocket&, int code)> Error;

 protected:
  virtual std::unique_ptr<TCPSocket> Event_AddSocket();
  // Asked for each accepted connection before it is served or held; false closes it at once.
  // `descriptor` is only lent for the call; `peer` is its other end's owner as it was when the
  // connection was accepted (Unknown without LookUpPeers).
  virtual bool Event_ConnectionRequest(int descriptor, const PeerOwner& peer);
  virtual void Event_Error(int code);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace pf
