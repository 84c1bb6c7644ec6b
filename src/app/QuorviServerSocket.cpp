#include "app/QuorviServerSocket.h"

#include <utility>

namespace {
QuorviServerSocket::ConnectionMaker& Maker() {
  static QuorviServerSocket::ConnectionMaker maker;
  return maker;
}
}  // namespace

QuorviServerSocket::ConnectionMaker QuorviServerSocket::SetConnectionMaker(
    ConnectionMaker maker) {
  return std::exchange(Maker(), std::move(maker));
}

std::unique_ptr<pf::TCPSocket> QuorviServerSocket::Event_AddSocket() {
  if (Maker()) return Maker()();
  return pf::ServerSocket::Event_AddSocket();
}
