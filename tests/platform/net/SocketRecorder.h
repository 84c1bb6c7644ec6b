#pragma once

#include <string>
#include <vector>

#include "platform/net/TCPSocket.h"

namespace test {

// Binds a socket's events and writes them down: "C" connected, "D" data, "E<code>" error.
// `request` is written on Connected; every DataAvailable reads everything into `received`.
struct SocketRecorder {
  explicit SocketRecorder(pf::TCPSocket& s, std::string request = "") : socket(s) {
    s.Connected = [this, request](pf::TCPSocket& sock) {
      events.push_back("C");
      if (!request.empty()) sock.Write(request);
    };
    s.DataAvailable = [this](pf::TCPSocket& sock) {
      events.push_back("D");
      received += sock.ReadAll();
    };
    s.Error = [this](pf::TCPSocket& sock) {
      events.push_back("E" + std::to_string(sock.LastErrorCode()));
      ++errors;
    };
  }

  // Events without repeats of "D", e.g. "C D E102".
  std::string Summary() const {
    std::string out;
    for (const auto& e : events) {
      if (e == "D" && out.size() >= 1 && out.back() == 'D') continue;
      if (!out.empty()) out += ' ';
      out += e;
    }
    return out;
  }
  int DataEvents() const {
    int n = 0;
    for (const auto& e : events) n += e == "D";
    return n;
  }

  pf::TCPSocket& socket;
  std::vector<std::string> events;
  std::string received;
  int errors = 0;
};

}  // namespace test
