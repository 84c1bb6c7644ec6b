#include "platform/net/ServerSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

}  // namespace
