#include "app/QuorviServerSocket.h"

#include <string>

#include "app/LogModule.h"
#include "app/QuorviApiSocket.h"
#include "platform/net/SocketError.h"

QuorviServerSocket::QuorviServerSocket() {
  PauseAtMaximum = true;
}

std::unique_ptr<pf::TCPSocket> QuorviServerSocket::Event_AddSocket() {
  auto socket = std::make_unique<QuorviApiSocket>();
  socket->MP_Initialize();
  return socket;
}

void QuorviServerSocket::Event_Error(int code) {
  LogModule::MG_ErrorLogPrint("System Error - QuorviServerSocket<Listen> " + Address + ":" +
                              std::to_string(Port) + " " + pf::SocketErrorName(code));
  pf::ServerSocket::Event_Error(code);
}
