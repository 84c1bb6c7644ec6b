#include "app/QuorviServerSocket.h"

#include <unistd.h>

#include <string>

#include "app/LogModule.h"
#include "app/QuorviApiSocket.h"
#include "platform/core/Clock.h"
#include "platform/net/PeerOwner.h"
#include "platform/net/SocketError.h"

QuorviServerSocket::QuorviServerSocket() {
  PauseAtMaximum = true;
  LookUpPeers = true;
}

std::unique_ptr<pf::TCPSocket> QuorviServerSocket::Event_AddSocket() {
  auto socket = std::make_unique<QuorviApiSocket>();
  socket->MP_Initialize();
  return socket;
}

bool QuorviServerSocket::Event_ConnectionRequest(int, const pf::PeerOwner& peer) {
  // Looked up as it was accepted, before anything is read: a sender that is still connected, or
  // has only just closed, is seen with its owner where the kernel shows one. One that has left
  // no owner is served, as the protocol's senders close right after sending: refusing those
  // would refuse the user's own messages as often as a stranger's.
  using Kind = pf::PeerOwner::Kind;
  if (peer.kind == Kind::Gone || (peer.kind == Kind::Owned && peer.uid == geteuid())) return true;
  // Another user could fill the log at will: one line a minute at most.
  const int64_t now = pf::Clock::Current().ElapsedMicros();
  if (lastRefusalLog_ < 0 || now - lastRefusalLog_ >= kRefusalLogMicros) {
    lastRefusalLog_ = now;
    LogModule::MG_ErrorLogPrint("System Error - QuorviServerSocket<Accept> a connection from " +
                                (peer.kind == Kind::Owned ? "user " + std::to_string(peer.uid)
                                                          : std::string("an unknown user")) +
                                " was closed: the local API serves only its own user");
  }
  return false;
}

void QuorviServerSocket::Event_Error(int code) {
  LogModule::MG_ErrorLogPrint("System Error - QuorviServerSocket<Listen> " + Address + ":" +
                              std::to_string(Port) + " " + pf::SocketErrorName(code));
  pf::ServerSocket::Event_Error(code);
}
