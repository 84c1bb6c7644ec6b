#pragma once

// Debian's nginx (/usr/sbin/nginx) as a child process serving a temporary document root on
// 127.0.0.1 and a free port, with byte ranges and HTTP/1.1 keep-alive, stopped on destruction.
// Safe in parallel CTest runs: every instance has its own port and folders.
//
//   test::NginxFixture::Options o;
//   o.locations = {{"/slow/", "200k"}};                        // limit_rate under /slow/
//   test::NginxFixture nginx(o);
//   ASSERT_TRUE(nginx.Ok()) << nginx.Log();
//   test::WriteRandomFile(nginx.DocRoot() + "/file.bin", 1 << 20);  // files may be added any time
//   ... GET nginx.Url("/file.bin") with "Range: bytes=100-199" ...
//
// Works as root (adds "user root;" so the workers can read the private temporary folder) and as
// any other user (no user directive). Skip a test with GTEST_SKIP when !Available().

#include <memory>
#include <string>
#include <vector>

namespace test {

class NginxFixture {
 public:
  struct Location {
    std::string prefix;     // e.g. "/slow/": files under DocRoot()/slow/
    std::string limitRate;  // nginx limit_rate value, e.g. "100k"; empty = none
  };
  struct Options {
    std::vector<Location> locations;
    std::string extraServerConfig;  // appended inside the server block
  };

  NginxFixture();
  explicit NginxFixture(Options options);
  ~NginxFixture();
  NginxFixture(const NginxFixture&) = delete;
  NginxFixture& operator=(const NginxFixture&) = delete;

  static bool Available();
  bool Ok() const { return ok_; }
  int Port() const { return port_; }
  std::string DocRoot() const;
  std::string Url(const std::string& path) const;  // "http://127.0.0.1:<port><path>"
  std::string Log() const;                         // the error log, for failure messages
  // What the access log holds for requests of `path` (without query): their number and the
  // bytes the server wrote for them, head and body, whether the client read them or not. A
  // request is logged once it has ended.
  struct Sent {
    int requests = 0;
    long long bytes = 0;
  };
  Sent SentFor(const std::string& path) const;

 private:
  struct Process;
  std::unique_ptr<Process> p_;
  bool ok_ = false;
  int port_ = 0;
};

}  // namespace test
