/*
 * Runs three kinds of download socket through a loopback proxy to a scripted origin, then compares
 * the events they raise and the files they leave with what proxy and origin recorded. For an https
 * URL the socket sends CONNECT and speaks TLS with the origin inside the tunnel; for an http URL
 * it sends the proxy the absolute URI. Probe, Download and Segment each run one socket until its
 * closing event or a time limit, and turn its callbacks into a number or a list of words. Error
 * code 17 is the socket error in these tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/BinaryStream.h"
#include "prefs/Pref.h"
#include "support/LoopbackProxy.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/SingleTransfer.h"
#include "support/TestCa.h"
#include "transfer/DownloadSocket.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

namespace {

using test::LoopbackProxy;
using test::ReadFile;
using test::Script;
using test::ScriptedHttpServer;

const std::string kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

// Probes a URL through the proxy; -1 for DownloadInfo, else the DownloadError code.
int Probe(const std::string& url, int proxyPort, double* size = nullptr) {
  InfoDownloadSocket s;
  s.CaFile = test::TestCa::Get().CaCert();
  // Stays empty until a callback fires, which is what the wait below looks for. A run with no
  // callback returns -2, so it cannot be taken for success (-1) or for an error code.
  std::optional<int> code;
  s.DownloadInfo = [&](InfoDownloadSocket&, double sz, const std::string&, int, const std::string&,
                       const std::string&, const std::optional<pf::Date>&) {
    if (size) *size = sz;
    code = -1;
  };
  s.DownloadError = [&](InfoDownloadSocket&, int c, const std::string&, const std::string&,
                        const std::string&, const std::string&) { code = c; };
  s.MP_DownloadStart(url, {}, "127.0.0.1", proxyPort, "");
  EXPECT_TRUE(test::RunUntil([&] { return code.has_value(); }, 8000)) << url;
  return code.value_or(-2);
}

// Downloads a URL through the proxy into `folder`; the events, one word each.
std::vector<std::string> Download(const std::string& url, int proxyPort,
                                  const QTemporaryDir& folder) {
  DownloadSocket s;
  s.CaFile = test::TestCa::Get().CaCert();
  std::vector<std::string> events;
  // DownloadComplete does not set this: a good transfer still raises Error afterwards, when the
  // connection ends, and waiting for it puts that event in the list. A failed transfer ends at
  // DownloadError.
  bool ended = false;
  s.Connected = [&](pf::TCPSocket&) { events.push_back("Connected"); };
  s.DownloadComplete = [&](DownloadSocket&, double size, bool) {
    events.push_back("Complete " + std::to_string(static_cast<int>(size)));
  };
  s.DownloadError = [&](DownloadSocket&, int code, const std::string&, const std::string&,
                        const std::string&) {
    events.push_back("DownloadError " + std::to_string(code));
    ended = true;
  };
  s.Error = [&](pf::TCPSocket&) {
    events.push_back("Error");
    ended = true;
  };
  s.MP_DownloadStart(url, pf::FolderItem(folder.path().toStdString()), "127.0.0.1", proxyPort, "");
  EXPECT_TRUE(test::RunUntil([&] { return ended; }, 8000)) << url;
  return events;
}

using Events = std::vector<std::string>;

TEST(Proxy, HttpsGoesThroughATunnelWithTheOriginFormRequest) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer origin({.tls = true, .certFile = ca.ServerCert(), .keyFile = ca.ServerKey()});
  // One answer for the probe and one for the download, as each makes a connection of its own.
  origin.Add(Script::Answer(kAnswer));
  origin.Add(Script::Answer(kAnswer));
  LoopbackProxy proxy;
  ASSERT_TRUE(origin.Ok() && proxy.Ok());
  const std::string url = origin.Url("/dir/f.bin?x=1");
  double size = 0;
  EXPECT_EQ(Probe(url, proxy.Port(), &size), -1);
  EXPECT_EQ(size, 5);
  QTemporaryDir folder;
  EXPECT_EQ(Download(url, proxy.Port(), folder), (Events{"Connected", "Complete 5", "Error"}));
  const QStringList saved = QDir(folder.path()).entryList(QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(ReadFile(folder.filePath(saved[0]).toStdString()), "hello");

  const std::string authority = "127.0.0.1:" + std::to_string(origin.Port());
  ASSERT_EQ(proxy.Connections(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(proxy.RequestLine(i), "CONNECT " + authority + " HTTP/1.1");
    // Everything after the CONNECT head was TLS: no request, path or header in clear.
    EXPECT_EQ(proxy.Received(i).find("GET"), std::string::npos);
    EXPECT_EQ(proxy.Received(i).find("f.bin"), std::string::npos);
    // rfind with position 0 asks whether the request starts with this text. Inside the tunnel the
    // target is the bare path and query, and Host names the origin with its port, not the proxy.
    EXPECT_EQ(
        origin.Request(i).rfind("GET /dir/f.bin?x=1 HTTP/1.0\r\nHost: " + authority + "\r\n", 0),
        0u)
        << origin.Request(i);
  }
}

TEST(Proxy, RefusedTunnelOrUntrustedOriginIsAnError) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  // The first pass has a good certificate but a proxy that answers CONNECT with 403; the second
  // has an open tunnel but a certificate the test CA did not sign. Both must end in the same code,
  // with no file left behind.
  for (const bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "403 to CONNECT" : "self-signed origin");
    ScriptedHttpServer origin({.tls = true,
                               .certFile = refuse ? ca.ServerCert() : ca.SelfSignedCert(),
                               .keyFile = refuse ? ca.ServerKey() : ca.SelfSignedKey()});
    origin.SetFallback(Script::Answer(kAnswer));
    LoopbackProxy proxy({.refuseConnect = refuse});
    const std::string url = origin.Url("/f.bin");
    EXPECT_EQ(Probe(url, proxy.Port()), 17);
    QTemporaryDir folder;
    // No "Connected" comes before the error, although the proxy itself was reached: for https that
    // event has to wait until the tunnel and its TLS are up.
    EXPECT_EQ(Download(url, proxy.Port(), folder), (Events{"DownloadError 17"}));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // A connection may exist, since the TLS handshake needs one, but no request may have been read
    // from it.
    for (int i = 0; i < origin.Connections(); ++i) EXPECT_EQ(origin.Request(i), "");
  }
}

TEST(Proxy, PlainHttpKeepsTheAbsoluteUri) {
  ScriptedHttpServer origin;
  origin.Add(Script::Answer(kAnswer));
  LoopbackProxy proxy;
  QTemporaryDir folder;
  const std::string url = origin.Url("/p/f.txt");
  EXPECT_EQ(Download(url, proxy.Port(), folder), (Events{"Connected", "Complete 5", "Error"}));
  EXPECT_EQ(ReadFile(folder.path().toStdString() + "/f.txt"), "hello");
  // Without TLS there is no CONNECT; the proxy learns the origin from the full URL in the request
  // line.
  EXPECT_EQ(proxy.RequestLine(0), "GET " + url + " HTTP/1.0");
  EXPECT_NE(proxy.Head(0).find("\r\nHost: 127.0.0.1:" + std::to_string(origin.Port()) + "\r\n"),
            std::string::npos);
}

// The last of five segments of a 500-byte file: bytes 401 to the end.
const std::string kSegmentBody(99, 's');
// Both ends of a Content-Range count, so 401-499 is 99 bytes, the length of the body.
const std::string kSegmentAnswer =
    "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 401-499/500\r\nContent-Length: 99"
    "\r\n\r\n" +
    kSegmentBody;

// Fetches that last segment through the proxy into `folder`; the events, one word each.
std::vector<std::string> Segment(const std::string& url, int proxyPort,
                                 const pf::FolderItem& folder) {
  // The preferences are global, so they are reset here to keep values set by an earlier test in
  // the same process out of this transfer.
  myglobal::Pref = prefa{};
  SpeedDownloadSocket s;
  s.MP_Initialize();
  s.CaFile = test::TestCa::Get().CaCert();
  // Segments count from 0, so 4 is the fifth and matches the name segment4 passed below.
  // SegmentSize is 96, yet the tunnel test expects all 99 bytes up to the end of the file on disk.
  s.ID = 4;
  s.StartFileSize = 401;
  s.SegmentSize = 96;
  s.FinalSegmentCheck = true;
  s.TrueFileName = s.SaveFileName = "f.bin";
  s.TimeOut = 5000;
  std::vector<std::string> events;
  s.DownloadComplete = [&](SpeedDownloadSocket&, double) { events.push_back("Complete"); };
  s.DownloadError = [&](SpeedDownloadSocket&, int code, const std::string&, const std::string&,
                        const std::string&) {
    events.push_back("DownloadError " + std::to_string(code));
  };
  s.Error = [&](pf::TCPSocket&) { events.push_back("Error"); };
  s.MP_DownloadStart(url, folder, "127.0.0.1", proxyPort, "", "segment4");
  // "Complete" alone does not end the wait, because Error follows it on success; DownloadError or
  // Error does. Connected is not recorded here, so the expected lists are shorter than those of
  // Download.
  EXPECT_TRUE(test::RunUntil([&] { return !events.empty() && events.back() != "Complete"; }, 8000));
  return events;
}

// A segment with part of its range on disk makes two connections (the check, then the transfer
// of the rest): both go through the tunnel.
TEST(Proxy, SegmentSocketTunnelsBothConnections) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  ScriptedHttpServer origin({.tls = true, .certFile = ca.ServerCert(), .keyFile = ca.ServerKey()});
  origin.Add(Script::Answer(kSegmentAnswer));
  // With 10 bytes on disk the rest starts at 401 + 10 = 411 and is 99 - 10 = 89 bytes long, so
  // this body leaves out the first 10.
  origin.Add(Script::Answer(
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 411-499/500\r\nContent-Length: 89"
      "\r\n\r\n" +
      kSegmentBody.substr(10)));
  LoopbackProxy proxy;
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString());
  ASSERT_TRUE(folder.Child("~f.bin").CreateAsFolder());
  {
    auto part = pf::BinaryStream::Create(folder.Child("~f.bin").Child("segment4"));
    // The part is closed before the socket starts, so that its 10 bytes are in the file when the
    // socket looks for them.
    ASSERT_TRUE(part && part->Write(kSegmentBody.substr(0, 10)) && part->Close());
  }
  EXPECT_EQ(Segment(origin.Url("/f.bin"), proxy.Port(), folder), (Events{"Complete", "Error"}));
  auto segment = pf::BinaryStream::Open(folder.Child("~f.bin").Child("segment4"));
  ASSERT_TRUE(segment);
  // The body is one repeated letter, so this comparison really checks the length: appending the
  // whole first answer to the part would give 109 bytes instead of 99.
  EXPECT_EQ(segment->ReadAll(), kSegmentBody);
  const std::string authority = "127.0.0.1:" + std::to_string(origin.Port());
  ASSERT_EQ(proxy.Connections(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(proxy.RequestLine(i), "CONNECT " + authority + " HTTP/1.1");
    // The first request asks for the segment from its start, the second from behind the part on
    // disk. Unlike the single download, this socket asks with HTTP/1.1.
    EXPECT_EQ(origin.Request(i).rfind(
                  "GET /f.bin HTTP/1.1\r\nRange: bytes=" + std::string(i == 0 ? "401-" : "411-") +
                      "\r\nHost: " + authority + "\r\n",
                  0),
              0u)
        << origin.Request(i);
  }
}

// Inside a tunnel the certificate must name the origin, whatever names the proxy: here the
// proxy is 127.0.0.1 and the origin "localhost", so a certificate for the proxy's address
// alone is refused by all three sockets, and one for "localhost" alone accepted.
TEST(Proxy, TunnelChecksTheCertificateAgainstTheOriginNotTheProxy) {
  const auto& ca = test::TestCa::Get();
  ASSERT_TRUE(ca.Ok());
  struct Case {
    const char* name;
    std::string cert, key;
    bool accepted;
  } cases[] = {{"names only the origin", ca.LocalhostOnlyCert(), ca.LocalhostOnlyKey(), true},
               {"names only the proxy", ca.IpOnlyCert(), ca.IpOnlyKey(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackProxy proxy;
    const auto url = [](const ScriptedHttpServer& s) {
      return "https://localhost:" + std::to_string(s.Port()) + "/f.bin";
    };
    // One origin for each socket keeps their recorded requests apart. The fallback answers however
    // many connections a socket makes.
    ScriptedHttpServer probeOrigin({.tls = true, .certFile = c.cert, .keyFile = c.key});
    probeOrigin.SetFallback(Script::Answer(kAnswer));
    EXPECT_EQ(Probe(url(probeOrigin), proxy.Port()), c.accepted ? -1 : 17);

    ScriptedHttpServer singleOrigin({.tls = true, .certFile = c.cert, .keyFile = c.key});
    singleOrigin.SetFallback(Script::Answer(kAnswer));
    QTemporaryDir single;
    const Events singleWanted =
        c.accepted ? Events{"Connected", "Complete 5", "Error"} : Events{"DownloadError 17"};
    EXPECT_EQ(Download(url(singleOrigin), proxy.Port(), single), singleWanted);

    ScriptedHttpServer segmentOrigin({.tls = true, .certFile = c.cert, .keyFile = c.key});
    segmentOrigin.SetFallback(Script::Answer(kSegmentAnswer));
    QTemporaryDir segment;
    const Events segmentWanted =
        c.accepted ? Events{"Complete", "Error"} : Events{"DownloadError 17"};
    EXPECT_EQ(
        Segment(url(segmentOrigin), proxy.Port(), pf::FolderItem(segment.path().toStdString())),
        segmentWanted);
    // An accepted origin did receive requests, so the check for empty ones applies to the refused
    // case alone.
    if (c.accepted) continue;
    // Nothing was sent to a peer that could not show it is the origin.
    for (const ScriptedHttpServer* s : {&probeOrigin, &singleOrigin, &segmentOrigin}) {
      for (int i = 0; i < s->Connections(); ++i) EXPECT_EQ(s->Request(i), "");
    }
  }
}

}  // namespace
