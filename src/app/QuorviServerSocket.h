#pragma once

#include <cstdint>
#include <memory>

#include "platform/net/ServerSocket.h"

// The local API server (myglobal::g_QuorviApiSocket): listens on 127.0.0.1 only and serves each
// connection with a QuorviApiSocket. Past MaximumSocketsConnected it stops accepting until a
// connection ends, so a burst waits instead of being refused. A failure to listen is written
// to the error log; the application runs on without the local API. A connection whose other
// end is held by another user, or whose other end cannot be looked up, is closed at once (a
// line in the error log, once a minute at most); one whose sender has closed and left no
// owner to be seen is served, since who sent it can no longer be told.
class QuorviServerSocket : public pf::ServerSocket {
 public:
  QuorviServerSocket();

 protected:
  std::unique_ptr<pf::TCPSocket> Event_AddSocket() override;
  bool Event_ConnectionRequest(int descriptor, const pf::PeerOwner& peer) override;
  void Event_Error(int code) override;

 private:
  static constexpr int64_t kRefusalLogMicros = int64_t{60} * 1000000;
  int64_t lastRefusalLog_ = -1;
};
