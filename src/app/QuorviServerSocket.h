#pragma once

#include <memory>

#include "platform/net/ServerSocket.h"

// The local API server (myglobal::g_QuorviApiSocket): listens on 127.0.0.1 only and serves each
// connection with a QuorviApiSocket. Past MaximumSocketsConnected it stops accepting until a
// connection ends, so a burst waits instead of being refused. A failure to listen is written
// to the error log; the application runs on without the local API.
class QuorviServerSocket : public pf::ServerSocket {
 public:
  QuorviServerSocket();

 protected:
  std::unique_ptr<pf::TCPSocket> Event_AddSocket() override;
  void Event_Error(int code) override;
};
