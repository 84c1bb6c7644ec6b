/*
 * Checks how pf::TCPSocket reaches an origin through an HTTP proxy: it connects to Address and
 * Port, sends a CONNECT for TunnelHost and TunnelPort, and reads the proxy's answer up to the
 * blank line. With Secure set, TLS then runs with the origin inside the tunnel. Connected is
 * raised only after all of that, so an earlier failure shows up as a lone Error. The first two
 * tests put a forwarding proxy before a TLS origin, while the others let a scripted plain server
 * play the proxy to control its exact answer.
 */
#include <gtest/gtest.h>

#include "platform/net/SocketError.h"
#include "platform/net/SocketRecorder.h"
#include "platform/net/TCPSocket.h"
#include "support/LoopbackProxy.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCa.h"

namespace {

using test::Script;
using test::ScriptedHttpServer;

// "GET" and "secret" double as markers: the first test searches the proxy's record for them to
// prove that the request passed only encrypted.
const std::string kRequest = "GET /secret?token=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

ScriptedHttpServer::Options Tls(const std::string& cert, const std::string& key) {
  return {.tls = true, .certFile = cert, .keyFile = key};
}

// Both hosts are the loopback address, so only the ports tell the proxy from the origin.
void AimThrough(pf::TCPSocket& socket, int proxyPort, int originPort) {
  socket.Address = "127.0.0.1";
  socket.Port = proxyPort;
  socket.TunnelHost = "127.0.0.1";
  socket.TunnelPort = originPort;
}

TEST(Tunnel, TlsToTheOriginInsideConnectAndNothingInClear) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer origin(Tls(ca.ServerCert(), ca.ServerKey()));
  const std::string answer = "HTTP/1.1 200 OK\r\n\r\n" + std::string(300000, 'x');
  origin.Add(Script::Answer(answer));
  test::LoopbackProxy proxy;
  ASSERT_TRUE(origin.Ok() && proxy.Ok());

  pf::TCPSocket socket;
  // The recorder gets no request of its own, so the single Write after Connect is the only source
  // of what the origin receives.
  test::SocketRecorder rec(socket);
  AimThrough(socket, proxy.Port(), origin.Port());
  socket.Secure = true;
  socket.CaFile = ca.CaCert();
  socket.Connect();
  socket.Write(kRequest);  // before the tunnel: must wait for it and for TLS
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }, 10000));
  EXPECT_EQ(rec.Summary(), "C D E102") << socket.LastErrorText();
  EXPECT_EQ(rec.received, answer);
  EXPECT_EQ(origin.Request(0), kRequest);

  const std::string authority = "127.0.0.1:" + std::to_string(origin.Port());
  EXPECT_EQ(proxy.Head(0), "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n\r\n");
  const std::string sent = proxy.Received(0);
  EXPECT_GT(sent.size(), proxy.Head(0).size());  // the handshake and the request went through
  // The record begins with the CONNECT head, which contains neither marker, so a hit could only
  // come from the request itself.
  EXPECT_EQ(sent.find("secret"), std::string::npos);
  EXPECT_EQ(sent.find("GET"), std::string::npos);
}

TEST(Tunnel, FailuresBeforeTheTunnelIsUpRaiseOnlyError) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  struct Case {
    const char* name;
    std::string cert, key;  // the origin's
    bool refuse;            // the proxy answers 403
    int code;
  };
  // The refused case uses a valid certificate, so its code can only come from the proxy's 403. The
  // other two get through the proxy and fail in the TLS check of the origin.
  for (const Case& c : {
           Case{"refused by the proxy", ca.ServerCert(), ca.ServerKey(), true,
                pf::kSocketProxyError},
           Case{"untrusted origin", ca.SelfSignedCert(), ca.SelfSignedKey(), false,
                pf::kSocketTlsFailed},
           Case{"origin named otherwise", ca.WrongHostCert(), ca.WrongHostKey(), false,
                pf::kSocketTlsFailed},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer origin(Tls(c.cert, c.key));
    origin.Add(Script::Answer("HTTP/1.1 200 OK\r\n\r\nsecret"));
    test::LoopbackProxy proxy({.refuseConnect = c.refuse});
    pf::TCPSocket socket;
    test::SocketRecorder rec(socket, kRequest);
    AimThrough(socket, proxy.Port(), origin.Port());
    socket.Secure = true;
    socket.CaFile = ca.CaCert();
    socket.Connect();
    // The request is offered twice, here while the tunnel is pending and by the recorder on
    // Connected. Neither copy may reach the origin.
    socket.Write(kRequest);
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }, 10000));
    EXPECT_EQ(rec.Summary(), "E" + std::to_string(c.code)) << socket.LastErrorText();
    EXPECT_TRUE(rec.received.empty());
    EXPECT_EQ(origin.Request(0), "");
    if (c.refuse) {
      EXPECT_EQ(origin.Connections(), 0);
      EXPECT_NE(socket.LastErrorText().find("403"), std::string::npos);
      // Not even the held request reached the proxy.
      EXPECT_EQ(proxy.Received(0), proxy.Head(0));
    }
  }
}

// A scripted server stands in for proxies that answer oddly.
TEST(Tunnel, ProxyAnswersAreReadUpToTheirBlankLine) {
  struct Case {
    const char* name;
    std::string answer;
    std::string summary;
    std::string received;
  };
  // Bytes after the blank line belong to the origin only when the status is a success: "hello" and
  // "hi" are delivered as data, while the 407's body "no" is dropped. The last case also shows
  // that 204 opens the tunnel as 200 does, and that "\n\n" ends the head just as "\r\n\r\n" does.
  for (const Case& c : {
           Case{"close before answering", "", "E113", ""},
           Case{"not HTTP", "SSH-2.0-x\r\n\r\n", "E113", ""},
           Case{"407 with a body", "HTTP/1.1 407 Auth\r\nContent-Length: 2\r\n\r\nno", "E113", ""},
           Case{"200 with headers, then origin bytes", "HTTP/1.0 200 OK\r\nVia: p\r\n\r\nhello",
                "C D E102", "hello"},
           Case{"bare LF lines", "HTTP/1.1 204 Fine\n\nhi", "C D E102", "hi"},
       }) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer proxy;
    proxy.Add(Script::Answer(c.answer));
    pf::TCPSocket socket;
    test::SocketRecorder rec(socket, "ping");
    // Port 8080 appears only in the CONNECT text. The scripted server answers by itself and
    // forwards nothing.
    AimThrough(socket, proxy.Port(), 8080);
    socket.Connect();
    ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
    EXPECT_EQ(rec.Summary(), c.summary) << socket.LastErrorText();
    EXPECT_EQ(rec.received, c.received);
    ASSERT_TRUE(proxy.WaitForRequest(0));
    const std::string request = proxy.Request(0);
    // rfind with position 0 is a prefix test. Whole equality would be too strict, since "ping" may
    // follow the head once the tunnel is up.
    EXPECT_EQ(request.rfind("CONNECT 127.0.0.1:8080 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n", 0),
              0u);
  }
}

TEST(Tunnel, ProxyAuthorizationOnlyWhenGivenAndIpv6InBrackets) {
  ScriptedHttpServer proxy;
  proxy.Add(Script::Answer(""));
  pf::TCPSocket socket;
  test::SocketRecorder rec(socket);
  socket.Address = "127.0.0.1";
  socket.Port = proxy.Port();
  // An IPv6 literal is full of colons, so it needs brackets to set off the port: "::1" and 443
  // become "[::1]:443".
  socket.TunnelHost = "::1";
  socket.TunnelPort = 443;
  socket.TunnelAuthorization = "Basic dTpw";
  socket.Connect();
  ASSERT_TRUE(test::RunUntil([&] { return rec.errors > 0; }));
  // Compares the whole request, so the authorization value must appear unchanged, after Host, with
  // nothing behind the blank line.
  EXPECT_EQ(proxy.Request(0),
            "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\nProxy-Authorization: Basic "
            "dTpw\r\n\r\n");
}

}  // namespace
