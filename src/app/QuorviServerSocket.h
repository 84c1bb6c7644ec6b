#pragma once

#include <functional>
#include <memory>

#include "platform/net/ServerSocket.h"

// The local API server (myglobal::g_QuorviApiSocket): the platform's server socket, which
// listens on 127.0.0.1 only, with a hook for the connection sockets.
//
// Minimal form until the URL intake subsystem installs its connection maker: without one a
// connection is accepted and left unanswered.
class QuorviServerSocket : public pf::ServerSocket {
 public:
  using ConnectionMaker = std::function<std::unique_ptr<pf::TCPSocket>()>;
  // Installs the maker of connection sockets and returns the one it replaces.
  static ConnectionMaker SetConnectionMaker(ConnectionMaker maker);

 protected:
  std::unique_ptr<pf::TCPSocket> Event_AddSocket() override;
};
