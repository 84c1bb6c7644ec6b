/*
 * Runs pf::TCPSocket with Secure set against a loopback TLS server whose certificates come from
 * the shared TestCa. A test scripts the server's answer, aims the socket at its port, connects,
 * and spins the event loop until the recorder counts an error. The peer's close arrives as an
 * error event too (102), so that count marks the end of good and failed connections alike. Trust
 * comes either from CaFile on one socket or from a process-wide list that has to be cleared again
 * after use.
 */
#include <gtest/gtest.h>

#include "platform/net/SocketError.h"
#include "platform/net/SocketRecorder.h"
#include "platform/net/TCPSocket.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCa.h"

namespace {

using test::Script;
using test::ScriptedHttpServer;

ScriptedHttpServer::Options Tls(const std::string& cert, const std::string& key) {
  return {.tls = true, .certFile = cert, .keyFile = key};
}

TEST(TlsSocket, TrustedCertificateCarriesExactBytesBothWays) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer server(Tls(ca.ServerCert(), ca.ServerKey()));
  ASSERT_TRUE(server.Ok());
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + std::string(100000, 's');
  server.Add(Script::Answer(answer));
  // The same certificate has to pass for the IP address and for the DNS name.
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    // Each connection uses up one scripted answer. The first was queued before the loop, so the
    // second host needs its own.
    if (host == "localhost") server.Add(Script::Answer(answer));
    pf::TCPSocket socket;
    test::SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
    socket.Address = host;
    socket.Port = server.Port();
    socket.Secure = true;
    socket.ConnectionType = 3;  // asks for an old protocol: must change nothing
    socket.CaFile = ca.CaCert();
    socket.Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }, 10000)) << host;
    EXPECT_EQ(rec.Summary(), "C D E102") << socket.LastErrorText();
    EXPECT_EQ(rec.received, answer);
  }
  EXPECT_EQ(server.Request(0), "GET / HTTP/1.0\r\n\r\n");
}

TEST(TlsSocket, UntrustedOrMisnamedCertificateFailsWithoutConnecting) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  struct Case {
    const char* name;
    std::string cert, key;
    bool trustCa;
  };
  // The first two cases trust the test CA, so only the certificate itself can cause the failure.
  // The third presents the good server certificate and fails because no CaFile is set.
  for (const Case& c : {Case{"self-signed", ca.SelfSignedCert(), ca.SelfSignedKey(), true},
                        Case{"wrong host", ca.WrongHostCert(), ca.WrongHostKey(), true},
                        Case{"unknown CA", ca.ServerCert(), ca.ServerKey(), false}}) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server(Tls(c.cert, c.key));
    server.Add(Script::Answer("HTTP/1.0 200 OK\r\n\r\nsecret"));
    pf::TCPSocket socket;
    test::SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
    socket.Address = "127.0.0.1";
    socket.Port = server.Port();
    socket.Secure = true;
    if (c.trustCa) socket.CaFile = ca.CaCert();
    socket.Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }, 10000));
    // No "C" in the summary means Connected was never raised, and the recorder writes its request
    // only there.
    EXPECT_EQ(rec.Summary(), "E" + std::to_string(pf::kSocketTlsFailed));
    EXPECT_FALSE(socket.LastErrorText().empty());
    EXPECT_TRUE(rec.received.empty());
    EXPECT_TRUE(server.WaitForDone(0));
    EXPECT_EQ(server.Request(0), "");  // nothing was sent before verification
  }
}

TEST(TlsSocket, ProcessWideCaIsTrustedByEverySocket) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer server(Tls(ca.ServerCert(), ca.ServerKey()));
  server.Add(Script::Answer("HTTP/1.0 204 No Content\r\n\r\n"));
  ASSERT_TRUE(pf::TCPSocket::AddTrustedCaFile(ca.CaCert()));
  pf::TCPSocket socket;
  test::SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
  socket.Address = "127.0.0.1";
  socket.Port = server.Port();
  socket.Secure = true;
  socket.Connect();
  const bool done = test::RunUntil([&] { return rec.errors > 0; }, 10000);
  // Cleared before the assertion, because a failing ASSERT_TRUE returns from the test and would
  // leave the CA trusted for later tests in this process.
  pf::TCPSocket::ClearTrustedCaFiles();
  ASSERT_TRUE(done);
  EXPECT_EQ(rec.Summary(), "C D E102");
}

// The server's close must wait for a reader that has stopped taking bytes, not cut the answer.
TEST(TlsSocket, ReaderThatPausesStillGetsAWholeLongAnswerBeforeTheClose) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer server(Tls(ca.ServerCert(), ca.ServerKey()));
  ASSERT_TRUE(server.Ok());
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + test::RandomBytes(8 << 20);
  server.Add(Script::Answer(answer));
  pf::TCPSocket socket;
  test::SocketRecorder rec(socket, "GET / HTTP/1.0\r\n\r\n");
  bool paused = true;
  // Replaces the recorder's own data handler, so no "D" is recorded here. While paused, the bytes
  // stay in the socket's buffer.
  socket.DataAvailable = [&](pf::TCPSocket& s) {
    if (!paused) rec.received += s.ReadAll();
  };
  socket.Address = "127.0.0.1";
  socket.Port = server.Port();
  socket.Secure = true;
  socket.CaFile = ca.CaCert();
  socket.Connect();
  ASSERT_TRUE(server.WaitForRequest(0, 10000));
  test::RunFor(2500);  // the socket holds its few blocks and TCP holds the server back
  EXPECT_EQ(rec.errors, 0);
  paused = false;
  // The flag must change first: the poll raises DataAvailable for bytes already buffered, and the
  // handler then has to take them.
  socket.Poll();
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }, 30000));
  EXPECT_EQ(socket.LastErrorCode(), pf::kSocketLostConnection);
  EXPECT_EQ(rec.received.size(), answer.size());
  // Compared inside EXPECT_TRUE so that a mismatch does not print 8 MB of random bytes.
  EXPECT_TRUE(rec.received == answer);
}

}  // namespace
