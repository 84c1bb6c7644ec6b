#include "platform/net/TCPSocket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/MsgBox.h"
#include "platform/net/SocketError.h"
#include "platform/net/SocketRecorder.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCa.h"

namespace {

using test::End;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;
using test::SocketRecorder;

const std::string kRequest =
    "GET /a%20b?x=1 HTTP/1.0\r\nHost: 127.0.0.1\r\nX-Bin: \x01\xff\r\n\r\n";
const std::string kAnswer =
    "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n"
    "body\0with\r\nbinary\xfe\xff"
    "end";

void Aim(pf::TCPSocket& s, const ScriptedHttpServer& server) {
  s.Address = "127.0.0.1";
  s.Port = server.Port();
}

TEST(TCPSocket, RequestAndAnswerBytesAreExactAndTheCloseComesLast) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(kAnswer));
  pf::TCPSocket socket;
  SocketRecorder rec(socket, kRequest);
  Aim(socket, server);
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
  EXPECT_EQ(server.Request(0), kRequest);
  EXPECT_EQ(rec.received, kAnswer);
  EXPECT_EQ(rec.Summary(), "C D E102");
  EXPECT_FALSE(socket.IsConnected());
  EXPECT_TRUE(socket.Eof());
  test::RunFor(100);
  EXPECT_EQ(rec.Summary(), "C D E102");
}

TEST(TCPSocket, SplitAnswerArrivesInPiecesAndWhole) {
  const std::string answer =
      "HTTP/1.1 200 OK\r\nContent-Length: 26\r\n\r\nabcdefghijklmnopqrstuvwxyz";
  ScriptedHttpServer server;
  server.Add({.replies = {Reply::Chunks(answer, {5, 1, 30, 3}, 40)}});
  pf::TCPSocket socket;
  SocketRecorder rec(socket, "GET / HTTP/1.1\r\n\r\n");
  Aim(socket, server);
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
  EXPECT_EQ(rec.received, answer);
  EXPECT_GE(rec.DataEvents(), 4);
  EXPECT_EQ(rec.Summary(), "C D E102");
}

// How the peer ends the connection after its answer decides the code; the data always comes first.
TEST(TCPSocket, PeerEndingGivesItsCodeAfterAllData) {
  struct Case {
    End end;
    int code;
  };
  const std::string big(300000, 'x');  // more than one read
  for (const Case c : {Case{End::Close, pf::kSocketLostConnection},
                       Case{End::HalfClose, pf::kSocketLostConnection},
                       Case{End::Reset, pf::kSocketConnectionReset}}) {
    SCOPED_TRACE(static_cast<int>(c.end));
    ScriptedHttpServer server;
    // The pause before the end lets the data reach the client before a RST could drop it.
    server.Add(
        {.replies = {Reply::Of("HTTP/1.0 200 OK\r\n\r\n" + big)}, .end = c.end, .endDelayMs = 100});
    pf::TCPSocket socket;
    SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
    Aim(socket, server);
    socket.Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    EXPECT_EQ(rec.received, "HTTP/1.0 200 OK\r\n\r\n" + big);
    EXPECT_EQ(rec.Summary(), "C D E" + std::to_string(c.code));
  }
}

TEST(TCPSocket, StartFailuresArriveOnALaterTurn) {
  struct Case {
    std::string address;
    int port;
    int code;
  };
  int freePort = 0;  // a server's port, refusing once the server is gone
  {
    ScriptedHttpServer gone;
    freePort = gone.Port();
  }
  for (const Case& c :
       {Case{"", 80, pf::kSocketInvalidState}, Case{"127.0.0.1", 0, pf::kSocketInvalidPort},
        Case{"127.0.0.1", 70000, pf::kSocketInvalidPort},
        Case{"127.0.0.1", freePort, pf::kSocketConnectionRefused},
        // Reserved names fail without a lookup, in any case, with a root dot too.
        Case{"host.invalid", 80, pf::kSocketNameResolutionFailed},
        Case{"A.B.INVALID.", 80, pf::kSocketNameResolutionFailed}}) {
    SCOPED_TRACE(c.address + ":" + std::to_string(c.port));
    pf::TCPSocket socket;
    SocketRecorder rec(socket);
    socket.Address = c.address;
    socket.Port = c.port;
    socket.Connect();
    EXPECT_TRUE(rec.events.empty());  // never inside the call
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    EXPECT_EQ(rec.Summary(), "E" + std::to_string(c.code));
  }
}

TEST(TCPSocket, ReadHelpersTakeFromTheFront) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("0123456789", End::KeepOpen));
  pf::TCPSocket socket;
  Aim(socket, server);
  socket.Connected = [](pf::TCPSocket& s) { s.Write("GET / HTTP/1.0\r\n\r\n"); };
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return socket.BytesAvailable() == 10; }));
  EXPECT_EQ(socket.Lookahead(), "0123456789");
  EXPECT_EQ(socket.Read(3), "012");
  EXPECT_EQ(socket.Peek(), "3456789");
  socket.Skip(2);
  EXPECT_EQ(socket.Read(100), "56789");
  EXPECT_TRUE(socket.IsConnected());
  EXPECT_FALSE(socket.Eof());
  socket.Close();
  EXPECT_TRUE(socket.Eof());
}

TEST(TCPSocket, DisconnectReportsTheCloseOnTheNextTurn) {
  ScriptedHttpServer server;
  server.Add(Script::Answer("HTTP/1.0 200 OK\r\n\r\nsome", End::KeepOpen));
  pf::TCPSocket socket;
  SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
  socket.DataAvailable = [&](pf::TCPSocket& s) {
    rec.events.push_back("D");
    s.Disconnect();
    EXPECT_EQ(rec.Summary(), "C D");
  };
  Aim(socket, server);
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
  EXPECT_EQ(rec.Summary(), "C D E102");
  EXPECT_TRUE(server.WaitForClientClose(0));
}

// A handler may end, restart or destroy its own socket in the middle of a connection.
TEST(TCPSocket, HandlerMayCloseReconnectOrDeleteItsSocket) {
  enum class Action { Close, Reconnect, Delete };
  enum class In { DataAvailable, Error };
  for (const In in : {In::DataAvailable, In::Error}) {
    for (const Action action : {Action::Close, Action::Reconnect, Action::Delete}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(in)) + "/" +
                   std::to_string(static_cast<int>(action)));
      ScriptedHttpServer server;
      // Pieces keep arriving after the first, and the close follows: all late for the old socket.
      server.Add({.replies = {Reply::Chunks(std::string(1000, 'a'), {100, 100}, 30)}});
      server.Add(Script::Answer("second"));
      auto socket = std::make_unique<pf::TCPSocket>();
      std::vector<std::string> events;
      std::string second;
      int acted = 0;
      std::size_t seen = 0;
      const auto act = [&](pf::TCPSocket& s) {
        ++acted;
        seen = events.size();
        if (action == Action::Close) s.Close();
        if (action == Action::Reconnect) s.Connect();
        if (action == Action::Delete) socket.reset();
      };
      socket->Connected = [&](pf::TCPSocket& s) {
        events.push_back("C");
        s.Write("GET / HTTP/1.0\r\n\r\n");
      };
      socket->DataAvailable = [&](pf::TCPSocket& s) {
        events.push_back("D");
        if (acted > 0) {
          second += s.ReadAll();
          return;
        }
        s.ReadAll();
        if (in == In::DataAvailable) act(s);
      };
      socket->Error = [&](pf::TCPSocket& s) {
        events.push_back("E" + std::to_string(s.LastErrorCode()));
        if (in == In::Error && acted == 0) act(s);
      };
      Aim(*socket, server);
      socket->Connect();
      ASSERT_TRUE(test::RunUntil([&] { return acted > 0; }));
      if (action == Action::Reconnect) {
        ASSERT_TRUE(test::RunUntil([&] { return second == "second" && events.back() == "E102"; }));
        EXPECT_EQ(events[seen], "C") << ::testing::PrintToString(events);  // nothing of the old one
      } else {
        test::RunFor(250);
        EXPECT_EQ(events.size(), seen) << events.back();
      }
    }
  }
}

// A run-time error in a handler is reported and ends only that handler: the connection's later
// events still come, and so do the next connection's.
TEST(TCPSocket, AHandlerErrorIsReportedAndLaterEventsStillCome) {
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\nfirst answer";
  for (const std::string failing : {"Connected", "DataAvailable", "Error"}) {
    SCOPED_TRACE(failing);
    std::vector<std::string> shown;
    pf::ScopedMsgBoxSink sink([&](const std::string& t) { shown.push_back(t); });
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(answer, {10, 10}, 30)}});
    server.Add(Script::Answer("second"));
    auto socket = std::make_unique<pf::TCPSocket>();
    SocketRecorder rec(*socket, "GET / HTTP/1.0\r\n\r\n");
    auto& handler = failing == "Connected"       ? socket->Connected
                    : failing == "DataAvailable" ? socket->DataAvailable
                                                 : socket->Error;
    handler = [inner = handler, thrown = false](pf::TCPSocket& s) mutable {
      inner(s);
      if (!std::exchange(thrown, true)) throw pf::NilObjectException();
    };
    Aim(*socket, server);
    socket->Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    EXPECT_EQ(rec.received, answer);
    EXPECT_EQ(rec.Summary(), "C D E102");
    EXPECT_EQ(shown, std::vector<std::string>{"TCPSocket Error<" + failing + ">"});

    socket->Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 1; }));
    EXPECT_EQ(rec.received, answer + "second");
    EXPECT_EQ(rec.Summary(), "C D E102 C D E102");
    EXPECT_EQ(shown.size(), 1u);
    socket.reset();
  }
}

// A handler that closes or destroys its socket and then fails: nothing of the old connection is
// raised after, and the closed socket connects again.
TEST(TCPSocket, AHandlerThatEndsItsSocketAndThenFails) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    std::vector<std::string> shown;
    pf::ScopedMsgBoxSink sink([&](const std::string& t) { shown.push_back(t); });
    ScriptedHttpServer server;
    server.Add({.replies = {Reply::Chunks(std::string(300, 'a'), {100, 100}, 30)}});
    server.Add(Script::Answer("second"));
    auto socket = std::make_unique<pf::TCPSocket>();
    SocketRecorder rec(*socket, "GET / HTTP/1.0\r\n\r\n");
    socket->DataAvailable = [&, thrown = false](pf::TCPSocket& s) mutable {
      rec.events.push_back("D");
      rec.received += s.ReadAll();
      if (std::exchange(thrown, true)) return;
      if (destroy) {
        socket.reset();
      } else {
        s.Close();
      }
      throw pf::RuntimeException();
    };
    Aim(*socket, server);
    socket->Connect();
    ASSERT_TRUE(test::RunUntil([&] { return !shown.empty(); }));
    test::RunFor(150);
    EXPECT_EQ(rec.Summary(), "C D");
    EXPECT_EQ(shown, std::vector<std::string>{"TCPSocket Error<DataAvailable>"});
    if (destroy) continue;
    socket->Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    EXPECT_EQ(rec.Summary(), "C D C D E102");
    EXPECT_TRUE(rec.received.ends_with("second"));
  }
}

TEST(TCPSocket, PollAndNestedLoopsNeverNestDataAvailable) {
  ScriptedHttpServer server;
  server.Add({.replies = {Reply::Chunks(std::string(50, 'p'), {10, 10, 10, 10}, 20)}});
  pf::TCPSocket socket;
  int depth = 0, maxDepth = 0, events = 0, errors = 0;
  std::string got;
  socket.Connected = [](pf::TCPSocket& s) { s.Write("GET / HTTP/1.0\r\n\r\n"); };
  socket.DataAvailable = [&](pf::TCPSocket& s) {
    maxDepth = std::max(maxDepth, ++depth);
    ++events;
    if (events == 1) {
      s.Poll();           // bytes stay buffered: the poll raises one more event later
      test::RunFor(120);  // a modal dialog's loop; more pieces arrive meanwhile
    } else {
      got += s.ReadAll();
    }
    --depth;
  };
  socket.Error = [&](pf::TCPSocket&) { ++errors; };
  Aim(socket, server);
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return errors > 0; }));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(got, std::string(50, 'p'));
}

// An owner that stops taking bytes (its disk is slow, its folder task runs) holds the socket's
// buffer at a bound; once it reads again everything arrives, the close last. (The scripted TLS
// server drops the tail of a long answer when it closes behind a stalled reader, so over TLS the
// connection stays open and the test ends when every byte is in.)
TEST(TCPSocket, ReadingStopsAtABoundAndResumesWithoutLoss) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + test::RandomBytes(8 << 20);
  for (const bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "tls" : "plain");
    ScriptedHttpServer server(
        {.tls = secure, .certFile = ca.ServerCert(), .keyFile = ca.ServerKey()});
    server.Add(Script::Answer(answer, secure ? End::KeepOpen : End::Close));
    pf::TCPSocket socket;
    bool hold = true;
    std::size_t peak = 0;
    std::string got;
    int code = 0;
    socket.Connected = [](pf::TCPSocket& s) { s.Write("GET / HTTP/1.0\r\n\r\n"); };
    socket.DataAvailable = [&](pf::TCPSocket& s) {
      peak = std::max(peak, s.BytesAvailable());
      if (!hold) got += s.ReadAll();
    };
    socket.Error = [&](pf::TCPSocket& s) { code = s.LastErrorCode(); };
    Aim(socket, server);
    socket.Secure = secure;
    socket.CaFile = ca.CaCert();
    socket.Connect();
    ASSERT_TRUE(test::RunUntil([&] { return socket.BytesAvailable() > 0; }, 10000));
    test::RunFor(400);
    EXPECT_LE(socket.BytesAvailable(), pf::TCPSocket::kReadBlock);
    EXPECT_EQ(code, 0);  // the close waits behind the unread bytes
    hold = false;
    socket.Poll();
    if (secure) {
      ASSERT_TRUE(test::RunUntil([&] { return got.size() >= answer.size() || code; }, 20000));
    } else {
      ASSERT_TRUE(test::RunUntil([&] { return code != 0; }, 20000));
      EXPECT_EQ(code, pf::kSocketLostConnection) << socket.LastErrorText();
    }
    EXPECT_EQ(got.size(), answer.size());
    EXPECT_TRUE(got == answer);
    // The last turn may also take what Qt still held when the peer's close was seen.
    EXPECT_LE(peak, 2 * pf::TCPSocket::kReadBlock);
  }
}

}  // namespace

// A narrow connection (options set before its SYN) carries the same bytes and ends the same way,
// tries every address of a name (localhost may come as ::1 first, where nothing listens), and
// reports a refusal on a later turn.
TEST(TCPSocket, NarrowConnectionsBehaveAsAnyOther) {
  int freePort = 0;
  {
    ScriptedHttpServer gone;
    freePort = gone.Port();
  }
  for (const std::string address : {"127.0.0.1", "localhost", "refused"}) {
    SCOPED_TRACE(address);
    ScriptedHttpServer server;
    server.Add(Script::Answer(kAnswer));
    pf::TCPSocket socket;
    SocketRecorder rec(socket, kRequest);
    socket.NarrowWindow = true;
    socket.Address = address == "refused" ? "127.0.0.1" : address;
    socket.Port = address == "refused" ? freePort : server.Port();
    socket.Connect();
    EXPECT_TRUE(rec.events.empty());
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    if (address == "refused") {
      EXPECT_EQ(rec.Summary(), "E" + std::to_string(pf::kSocketConnectionRefused));
      continue;
    }
    EXPECT_EQ(server.Request(0), kRequest);
    EXPECT_EQ(rec.received, kAnswer);
    EXPECT_EQ(rec.Summary(), "C D E102");
  }
}

// A low read limit leaves the rest in the kernel; raised, the socket reads on without loss.
TEST(TCPSocket, ReadLimitHoldsTheRestBackUntilRaised) {
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + test::RandomBytes(4 << 20);
  ScriptedHttpServer server;
  server.Add(Script::Answer(answer));
  pf::TCPSocket socket;
  std::size_t peak = 0;
  bool hold = true;
  std::string got;
  int code = 0;
  socket.Connected = [](pf::TCPSocket& s) { s.Write("GET / HTTP/1.0\r\n\r\n"); };
  socket.DataAvailable = [&](pf::TCPSocket& s) {
    if (hold) peak = std::max(peak, s.BytesAvailable());
    if (!hold) got += s.ReadAll();
  };
  socket.Error = [&](pf::TCPSocket& s) { code = s.LastErrorCode(); };
  Aim(socket, server);
  socket.SetReadLimit(4096);
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return socket.BytesAvailable() > 0; }));
  test::RunFor(200);
  EXPECT_LE(peak, 4096u);
  EXPECT_EQ(code, 0);
  hold = false;
  socket.SetReadLimit(pf::TCPSocket::kReadBlock);
  ASSERT_TRUE(test::RunUntil([&] { return code != 0; }, 20000));
  EXPECT_EQ(code, pf::kSocketLostConnection);
  EXPECT_TRUE(got == answer);
}
