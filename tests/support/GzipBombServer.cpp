#include "support/GzipBombServer.h"

#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <string>

#include "support/LoopbackListener.h"

namespace test {
namespace {

constexpr std::size_t kBlockZeros = 1024 * 1024;

bool Send(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// One block of deflated zeros, byte-aligned at both ends: after a full flush the compressor
// starts afresh, so the block may follow itself any number of times.
std::string ZeroBlock() {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  const std::string in(kBlockZeros, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out(kBlockZeros, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FULL_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

std::string LittleEndian32(uint64_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

}  // namespace

struct GzipBombServer::State {
  uint64_t zeros = 0;
  LoopbackListener listener;
  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};

  void Serve(int fd) {
    std::string head;
    char buf[4096];
    while (!stop && head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<std::size_t>(n));
    }
    if (head.find("\r\n\r\n") != std::string::npos) Answer(fd, head.rfind("HEAD ", 0) == 0);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  void Answer(int fd, bool headOnly) {
    ++requests;
    if (!Send(fd,
              "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
              "Connection: close\r\n\r\n") ||
        headOnly)
      return;
    const std::string block = ZeroBlock();
    const std::string zeroBytes(kBlockZeros, '\0');
    const uLong blockCrc =
        crc32(0, reinterpret_cast<const Bytef*>(zeroBytes.data()), static_cast<uInt>(kBlockZeros));
    // The gzip header, the blocks, an empty last block, the CRC-32 and size of all the zeros.
    bool go = Send(fd, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10));
    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t done = 0; go && !stop && done < zeros; done += kBlockZeros) {
      go = Send(fd, block);
      crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(kBlockZeros));
    }
    if (go && !stop)
      Send(fd, std::string("\x03\x00", 2) + LittleEndian32(crc) + LittleEndian32(zeros));
  }
};

GzipBombServer::GzipBombServer(uint64_t zeros) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.zeros = zeros;
  s.listener.Start([&s](int fd) { return [&s, fd] { s.Serve(fd); }; });
}

GzipBombServer::~GzipBombServer() {
  state_->stop = true;
  state_->listener.Stop();
}

bool GzipBombServer::Ok() const {
  return state_->listener.Ok();
}
std::string GzipBombServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(state_->listener.Port()) + path;
}
int GzipBombServer::Requests() const {
  return state_->requests;
}

}  // namespace test
