#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Thread.h"
#include "platform/net/TCPSocket.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

// A thread that busy-waits on a socket it started (as the transfer code does) must let the
// socket's events through, and another thread keeps getting its turns meanwhile.
TEST(FiberSocket, TwoFibersAndASocketDownloadInterleaveOnOneLoop) {
  test::ScriptedHttpServer server;
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + std::string(500, 'z');
  server.Add({.replies = {test::Reply::Chunks(answer, {100, 100, 100, 100}, 25)}});

  std::string log;
  std::string got;
  bool done = false;
  pf::TCPSocket socket;
  socket.Address = "127.0.0.1";
  socket.Port = server.Port();
  socket.Connected = [](pf::TCPSocket& s) { s.Write("GET / HTTP/1.0\r\n\r\n"); };
  socket.DataAvailable = [&](pf::TCPSocket& s) {
    log += 'D';
    got += s.ReadAll();
  };
  socket.Error = [&](pf::TCPSocket&) { done = true; };

  auto downloader = std::make_shared<pf::Thread>();
  downloader->RunAction = [&] {
    socket.Connect();
    while (!done) {
      log += 'w';
      pf::Thread::Sleep(5);
    }
    log += 'W';
  };
  auto other = std::make_shared<pf::Thread>();
  other->RunAction = [&] {
    while (!done) {
      log += 'o';
      pf::Thread::Yield();
    }
  };
  downloader->Start();
  other->Start();
  ASSERT_TRUE(test::RunUntil([&] {
    return downloader->State() == pf::Thread::States::NotRunning &&
           other->State() == pf::Thread::States::NotRunning;
  }));
  EXPECT_EQ(got, answer);
  EXPECT_TRUE(log.ends_with('W'));
  // Data arrived between turns of both threads, not in one burst before or after them.
  const auto first = log.find('D'), last = log.rfind('D');
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(log.find('w'), first);
  EXPECT_LT(log.find('o'), first);
  const std::string middle = log.substr(first, last - first);
  EXPECT_NE(middle.find('w'), std::string::npos) << log;
  EXPECT_NE(middle.find('o'), std::string::npos) << log;
}

}  // namespace
