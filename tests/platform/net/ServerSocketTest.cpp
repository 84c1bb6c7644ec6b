#include "platform/net/ServerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "platform/net/SocketError.h"
#include "support/RunUntil.h"

namespace {

// A blocking loopback client on a plain descriptor, so the server is tested against a peer that
// is not our own socket class.
class Client {
 public:
  explicit Client(int port, const char* address = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { ::close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& s) { ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  // True when the server has closed this connection (read gives end of file or reset).
  bool ClosedByServer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A connection socket like the local API's: reads once, remembers, closes.
class OneShot : public pf::TCPSocket {
 public:
  explicit OneShot(std::vector<std::string>& log) : log_(log) {}

 protected:
  void Event_Connected() override { log_.push_back("connected"); }
  void Event_DataAvailable() override {
    log_.push_back(ReadAll());
    Disconnect();
  }
  void Event_Error() override { log_.push_back("E" + std::to_string(LastErrorCode())); }

 private:
  std::vector<std::string>& log_;
};

TEST(ServerSocket, KeepsItsPoolServesAndRefusesPastTheMaximum) {
  pf::ServerSocket server;
  std::vector<std::string> log;
  int made = 0;
  server.AddSocket = [&](pf::ServerSocket&) {
    ++made;
    return std::make_unique<OneShot>(log);
  };
  server.MinimumSocketsAvailable = 3;
  server.MaximumSocketsConnected = 2;
  server.Listen();
  ASSERT_TRUE(server.IsListening());
  EXPECT_GT(server.Port, 0);
  EXPECT_EQ(server.SocketsAvailable(), 3);

  Client a(server.Port), b(server.Port);
  ASSERT_TRUE(test::RunUntil([&] { return server.ActiveConnections() == 2; }));
  Client c(server.Port);  // one past the maximum
  ASSERT_TRUE(test::RunUntil([&] { return c.ClosedByServer(); }));
  EXPECT_FALSE(a.ClosedByServer());
  EXPECT_EQ(server.SocketsAvailable(), 3);  // refilled after each accept

  a.Send("$URL http://example.invalid/");
  ASSERT_TRUE(test::RunUntil([&] { return a.ClosedByServer(); }));
  ASSERT_TRUE(test::RunUntil([&] { return server.ActiveConnections() == 1 && log.size() == 4; }));
  EXPECT_EQ(log, (std::vector<std::string>{"connected", "connected", "$URL http://example.invalid/",
                                           "E102"}));
  EXPECT_EQ(made, 5);

  Client d(server.Port);  // room again
  d.Send("x");
  ASSERT_TRUE(test::RunUntil([&] { return d.ClosedByServer(); }));

  server.StopListening();
  EXPECT_FALSE(server.IsListening());
  EXPECT_FALSE(Client(server.Port).Connected());
  EXPECT_FALSE(b.ClosedByServer());  // established connections go on
}

// Paused at its maximum, the server leaves a burst of three hundred waiting in the kernel's
// queue: no handshake is dropped to be tried again a second or more later, and each
// connection is served in turn once the one before it ends.
TEST(ServerSocket, ABurstPastTheMaximumWaitsInTheQueue) {
  pf::ServerSocket server;
  std::vector<std::string> log;
  server.AddSocket = [&](pf::ServerSocket&) { return std::make_unique<OneShot>(log); };
  server.MaximumSocketsConnected = 1;
  server.PauseAtMaximum = true;
  server.Listen();
  ASSERT_TRUE(server.IsListening());
  Client first(server.Port);
  ASSERT_TRUE(test::RunUntil([&] { return server.ActiveConnections() == 1; }));

  constexpr int kBurst = 300;
  std::vector<int> fds;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(server.Port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < kBurst; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    fds.push_back(fd);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);  // EINPROGRESS
  }
  const auto info = [](int fd) {
    tcp_info i{};
    socklen_t len = sizeof i;
    ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &i, &len);
    return i;
  };
  EXPECT_TRUE(test::RunUntil(
      [&] {
        return std::all_of(fds.begin(), fds.end(),
                           [&](int fd) { return info(fd).tcpi_state == TCP_ESTABLISHED; });
      },
      10000));
  // Loopback loses nothing else: a handshake sent again is one the server's queue dropped.
  unsigned resent = 0;
  for (int fd : fds) resent += info(fd).tcpi_total_retrans;
  EXPECT_EQ(resent, 0u);
  EXPECT_EQ(server.ActiveConnections(), 1);

  first.Send("0");
  for (int i = 0; i < kBurst; ++i) {
    const std::string message = std::to_string(i + 1);
    ::send(fds[static_cast<size_t>(i)], message.data(), message.size(), MSG_NOSIGNAL);
  }
  EXPECT_TRUE(test::RunUntil(
      [&] { return std::count(log.begin(), log.end(), "connected") == kBurst + 1; }, 20000));
  for (int fd : fds) ::close(fd);
}

TEST(ServerSocket, ListensOnLoopbackOnlyByDefault) {
  pf::ServerSocket server;
  server.Listen();
  ASSERT_TRUE(server.IsListening());
  EXPECT_TRUE(Client(server.Port, "127.0.0.1").Connected());
  // 127.0.0.2 is loopback too, but not the bound address.
  EXPECT_FALSE(Client(server.Port, "127.0.0.2").Connected());
}

TEST(ServerSocket, TakenPortIsReportedOnTheNextTurn) {
  pf::ServerSocket first;
  first.Listen();
  ASSERT_TRUE(first.IsListening());
  pf::ServerSocket second;
  std::vector<int> codes;
  second.Error = [&](pf::ServerSocket&, int code) { codes.push_back(code); };
  second.Port = first.Port;
  second.Listen();
  EXPECT_TRUE(codes.empty());
  ASSERT_TRUE(test::RunUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{pf::kSocketAddressInUse});
  EXPECT_FALSE(second.IsListening());
}

// The server's own events fail without ending it: a pool socket that could not be made is made at
// the next accept, and a failing Error handler is reported like any other.
TEST(ServerSocket, HandlerErrorsAreReportedAndServingGoesOn) {
  std::vector<std::string> shown;
  pf::ScopedMsgBoxSink sink([&](const std::string& t) { shown.push_back(t); });
  pf::ServerSocket server;
  std::vector<std::string> log;
  int made = 0;
  server.AddSocket = [&](pf::ServerSocket&) -> std::unique_ptr<pf::TCPSocket> {
    if (++made == 2) throw pf::NilObjectException();  // the refill after the first accept
    return std::make_unique<OneShot>(log);
  };
  server.MinimumSocketsAvailable = 1;
  server.Listen();
  ASSERT_TRUE(server.IsListening());
  Client a(server.Port);
  a.Send("a");
  ASSERT_TRUE(test::RunUntil([&] { return a.ClosedByServer() && made == 2; }));
  EXPECT_EQ(shown, std::vector<std::string>{"ServerSocket Error<AddSocket>"});
  Client b(server.Port);
  b.Send("b");
  ASSERT_TRUE(test::RunUntil([&] { return b.ClosedByServer(); }));
  EXPECT_EQ(made, 4);

  pf::ServerSocket second;
  int errors = 0;
  second.Error = [&](pf::ServerSocket&, int) {
    ++errors;
    throw pf::RuntimeException();
  };
  second.Port = server.Port;
  second.Listen();
  ASSERT_TRUE(test::RunUntil([&] { return errors > 0; }));
  EXPECT_EQ(shown.back(), "ServerSocket Error<Error>");
  second.Port = 0;
  second.Listen();
  EXPECT_TRUE(second.IsListening());
}

}  // namespace
