#pragma once

// A loopback HTTP forward proxy for tests of clients that use one.
//
//   test::LoopbackProxy proxy;                           // 127.0.0.1, free port
//   ... point the client at 127.0.0.1:proxy.Port() ...
//   ASSERT_TRUE(proxy.WaitForConnections(1));
//   EXPECT_EQ(proxy.RequestLine(0), "CONNECT 127.0.0.1:4433 HTTP/1.1");
//
// Per accepted connection it reads one request head. "CONNECT host:port" opens a tunnel to that
// port (answered "200 Connection established", then bytes are relayed both ways until either
// side closes); an absolute-URI request ("GET http://host:port/path HTTP/1.1") is sent on to the
// origin in origin form with the same headers, and the answer is relayed back. Only loopback
// origins are reached; anything else, or every CONNECT with Options::refuseConnect, is answered
// 403. It records the head and every byte the client sent on each connection.
//
// Threads of its own (one acceptor, one per connection, blocking I/O), like ScriptedHttpServer;
// the Wait* helpers run the Qt event loop of the calling thread while they wait.

#include <memory>
#include <string>

namespace test {

class LoopbackProxy {
 public:
  struct Options {
    bool refuseConnect = false;
  };

  LoopbackProxy();
  explicit LoopbackProxy(Options options);
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;
  LoopbackProxy& operator=(const LoopbackProxy&) = delete;

  bool Ok() const;  // listening
  int Port() const;

  int Connections() const;                        // accepted so far
  std::string Head(int connection) const;         // the request head, up to its blank line
  std::string RequestLine(int connection) const;  // its first line, without CR LF
  std::string Received(int connection) const;     // every byte from the client, tunnel included

  bool WaitForConnections(int count, int timeoutMs = 30000) const;
  bool WaitForHead(int connection, int timeoutMs = 30000) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace test
