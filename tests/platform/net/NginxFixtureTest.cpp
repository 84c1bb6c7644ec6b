/*
 * Sends raw HTTP requests through TCPSocket to a real nginx, confirming that the fixture serves
 * ranges and limits rates. Socket handlers only add to local variables, while the test drives the
 * loop with RunUntil or RunFor and then inspects them.
 */
#include <gtest/gtest.h>

#include "platform/net/TCPSocket.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"
#include "support/RunUntil.h"

namespace {

TEST(NginxFixture, ServesByteRangesOverKeepAlive) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture nginx;
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/file.bin", 1 << 20));

  pf::TCPSocket socket;
  std::string got;
  int errors = 0;
  const std::string head =
      "GET /file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=1000-4999\r\n\r\n";
  socket.Connected = [&](pf::TCPSocket& s) { s.Write(head + head); };  // two on one connection
  socket.DataAvailable = [&](pf::TCPSocket& s) { got += s.ReadAll(); };
  socket.Error = [&](pf::TCPSocket&) { ++errors; };
  socket.Address = "127.0.0.1";
  socket.Port = nginx.Port();
  socket.Connect();
  // The range 1000-4999 includes both ends, hence 4000 bytes from offset 1000.
  const std::string body = test::RandomBytes(1000, 4000);
  ASSERT_TRUE(test::RunUntil([&] { return got.size() >= 2 * (body.size() + 200) || errors; }));
  // Header lengths are not known exactly, so the size wait above is only an estimate (2 * 4200 =
  // 8400 bytes). This one holds until a second full body is in; with none found, both searches
  // give npos and it keeps waiting.
  ASSERT_TRUE(test::RunUntil([&] { return got.rfind(body) > got.find(body) || errors; }));
  EXPECT_EQ(errors, 0);  // keep-alive: still open
  EXPECT_EQ(got.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u) << got.substr(0, 200);
  EXPECT_NE(got.find("Content-Range: bytes 1000-4999/1048576\r\n"), std::string::npos);
  const auto first = got.find("\r\n\r\n") + 4;
  EXPECT_EQ(got.substr(first, body.size()), body);
  EXPECT_TRUE(got.ends_with(body));
}

TEST(NginxFixture, LimitRateSlowsItsLocation) {
  if (!test::NginxFixture::Available()) GTEST_SKIP() << "nginx is not installed";
  test::NginxFixture::Options options;
  options.locations = {{"/slow/", "100k"}};
  test::NginxFixture nginx(options);
  ASSERT_TRUE(nginx.Ok()) << nginx.Log();
  ASSERT_TRUE(test::WriteRandomFile(nginx.DocRoot() + "/slow/f.bin", 400 * 1024));
  pf::TCPSocket socket;
  std::size_t got = 0;
  socket.Connected = [](pf::TCPSocket& s) { s.Write("GET /slow/f.bin HTTP/1.0\r\n\r\n"); };
  socket.DataAvailable = [&](pf::TCPSocket& s) { got += s.ReadAll().size(); };
  socket.Address = "127.0.0.1";
  socket.Port = nginx.Port();
  socket.Connect();
  test::RunFor(500);
  EXPECT_GT(got, 0u);
  // At 100k a second, half a second brings roughly 50 KB, so 300 KB leaves wide slack while still
  // ruling out the whole 400 KB file.
  EXPECT_LT(got, 300u * 1024);  // limited: not all of it in half a second
}

}  // namespace
