#pragma once

// A loopback server that answers each accepted connection from a script, byte for byte, and
// records every byte it receives. Use it for exact request/answer tests of HTTP clients.
//
//   test::ScriptedHttpServer server;                       // 127.0.0.1, free port, plain TCP
//   server.Add(test::Script::Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi"));
//   server.Add({.replies = {test::Reply::Chunks(bytes, {10, 200}, 50)},  // 10, 200, rest; 50 ms
//               .end = test::End::Reset});                                // then RST
//   ... connect a client to server.Port() ...
//   ASSERT_TRUE(server.WaitForRequest(0));                 // head of connection 0 complete
//   EXPECT_EQ(server.Request(0), "GET / HTTP/1.0\r\n...");
//
// Scripts are used in the order of Add, one per accepted connection; later connections get the
// responder's script when one is set (chosen by the connection's first request head, e.g. by its
// Range, for clients whose parallel connections arrive in any order), else the fallback
// (default: closed at once). Each reply first waits for its request (by default the
// n-th complete request head on that connection, or N bytes, or nothing), then writes its
// pieces, each in a separate send with TCP_NODELAY and the given pauses. After the last reply the
// connection ends as End says: Close (FIN, then the rest of the request is still read for a
// moment so that the kernel sends no RST), HalfClose (FIN, keeps reading until the client
// closes), Reset (SO_LINGER 0: RST), KeepOpen (until the client closes).
//
// The server runs on threads of its own (one acceptor, one per connection, blocking I/O), so a
// test may block the main thread or run fibers without starving it. Wait* helpers run the Qt
// event loop of the calling thread while they wait. With Options::tls the connections speak TLS
// (certificate and key files, e.g. from test::TestCa).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

enum class End { Close, HalfClose, Reset, KeepOpen };

struct Reply {
  enum class Wait { RequestHead, Bytes, Nothing };

  std::vector<std::string> writes;  // each written in its own send
  int delayMs = 0;                  // pause before every write after the first
  int firstDelayMs = 0;             // pause before the first write
  Wait wait = Wait::RequestHead;
  std::size_t waitBytes = 0;  // with Wait::Bytes: bytes received on the connection so far
  // When set, the reply also waits until it answers true (asked on a server thread, often):
  // a test holds an answer back until it has done its part.
  std::function<bool()> until = nullptr;

  static Reply Of(std::string bytes);
  // `bytes` cut into pieces of the given sizes, the remainder as the last piece.
  static Reply Chunks(const std::string& bytes, const std::vector<std::size_t>& sizes,
                      int delayMs = 0);
};

struct Script {
  std::vector<Reply> replies;
  End end = End::Close;
  int endDelayMs = 0;  // pause between the last write and the end

  static Script Answer(std::string bytes, End end = End::Close);
};

class ScriptedHttpServer {
 public:
  struct Options {
    bool tls = false;
    std::string certFile;  // PEM, with tls
    std::string keyFile;   // PEM, with tls
    std::string address = "127.0.0.1";
  };

  ScriptedHttpServer();
  explicit ScriptedHttpServer(Options options);
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  bool Ok() const;  // listening
  int Port() const;
  std::string Url(const std::string& path = "/") const;  // "http(s)://127.0.0.1:<port><path>"

  void Add(Script script);
  void SetFallback(Script script);
  // Called with the first request head of each connection that finds no added script left,
  // one call at a time, on a server thread; its script then serves that connection.
  using Responder = std::function<Script(const std::string& requestHead)>;
  void SetResponder(Responder responder);
  // A connection accepted while `maxOpen` others are still being served gets `busy` instead
  // (a server that turns away more than so many clients at once, with a 503).
  void SetBusy(int maxOpen, Script busy);

  int Connections() const;                    // accepted so far
  std::string Request(int connection) const;  // bytes received so far on that connection
  bool ClientClosed(int connection) const;    // the client closed (or reset) its side
  bool TlsHandshakeFailed(int connection) const;

  // Each runs the Qt event loop until the condition holds or the time is up.
  bool WaitForConnections(int count, int timeoutMs = 30000) const;
  bool WaitForRequest(int connection, int timeoutMs = 30000) const;  // a complete request head
  bool WaitForBytes(int connection, std::size_t count, int timeoutMs = 30000) const;
  bool WaitForClientClose(int connection, int timeoutMs = 30000) const;
  bool WaitForDone(int connection, int timeoutMs = 30000) const;  // script finished

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace test
