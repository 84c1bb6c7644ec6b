#pragma once

// A loopback HTTP server whose every GET is answered with a gzip stream of `zeros` zero bytes
// (a whole number of MiB)
// (a HEAD with the head alone), made while it is sent: one flushed block of deflated zeros,
// sent again and again, then the stream's end. 4 GiB of zeros go out as about 4 MB, and
// neither is ever held whole in memory. The connection ends the body (no Content-Length).
//
//   test::GzipBombServer bomb(4ull << 30);
//   ... fetch bomb.Url("/z.txt") ...

#include <cstdint>
#include <memory>
#include <string>

namespace test {

class GzipBombServer {
 public:
  explicit GzipBombServer(uint64_t zeros);
  ~GzipBombServer();
  GzipBombServer(const GzipBombServer&) = delete;
  GzipBombServer& operator=(const GzipBombServer&) = delete;

  bool Ok() const;
  std::string Url(const std::string& path) const;
  int Requests() const;  // heads answered so far

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace test
