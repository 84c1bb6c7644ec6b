// Downloads one large file from a loopback nginx with pf::TCPSocket and with `curl -s -o`, in
// turns, and reports the median throughput and CPU time (user + sys) per GiB of each.
//
//   bench-socket [--mib 1024] [--rounds 5] [--dir /tmp]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/TCPSocket.h"
#include "support/NginxFixture.h"
#include "support/RandomData.h"

// Each round takes one Run from Curl, which spawns the command and waits for it, and one from
// Ours, which drives a Download through a Qt event loop inside this process. Both read the clock
// and the CPU counters around the whole transfer and take the byte count from the file on disk, so
// a client that failed shows up in main as a size mismatch and ends the benchmark. The
// QCoreApplication in main has to exist before a Download runs its loop.
extern char** environ;

namespace {

// The socket buffers at most one read block before it waits for its owner, so that is the most
// one write can take.
constexpr std::size_t kWriteBlock = pf::TCPSocket::kReadBlock;

// A Run left at its zeros means the client could not be started or its output not opened; main
// rejects it by bytes before it divides by seconds.
struct Run {
  double seconds = 0;
  double cpu = 0;  // user + sys seconds
  std::uint64_t bytes = 0;
};

// Seconds and microseconds are added up apart: 1 s 200000 us user plus 0 s 900000 us system gives
// 1 + 1.1 = 2.1.
double CpuSeconds(const rusage& r) {
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Only the difference of two calls has a meaning; the steady clock keeps clock adjustments out of
// it.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

Run Curl(const std::string& url, const std::string& out) {
  std::vector<std::string> args = {"curl", "-s", "-o", out, url};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must stay unchanged until the spawn has
  // returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Run r;
  const double t0 = Now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  // Filled by wait4 for this one child, so the CPU time of earlier curl runs does not add up here.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.seconds = Now() - t0;
  r.cpu = CpuSeconds(usage);
  r.bytes = FileSize(out);
  return r;
}

// One plain GET, body written in large blocks straight from the socket's buffer.
class Download {
 public:
  Download(int port, const std::string& path, int fd) : fd_(fd) {
    socket_.Address = "127.0.0.1";
    socket_.Port = port;
    // path is captured by value because the handler runs later, from the event loop.
    socket_.Connected = [path](pf::TCPSocket& s) {
      s.Write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    };
    socket_.DataAvailable = [this](pf::TCPSocket& s) { OnData(s); };
    socket_.Error = [this](pf::TCPSocket& s) {
      Flush(s);
      Finish();
    };
  }

  // Blocks until a handler calls Finish, either at the full length or on a socket error.
  std::uint64_t Run() {
    socket_.Connect();
    loop_.exec();
    return body_;
  }

 private:
  void OnData(pf::TCPSocket& s) {
    // Until the blank line has arrived nothing is skipped, so the next event sees the header again
    // from its start, with more data behind it.
    if (!inBody_) {
      const auto view = s.Peek();
      const auto end = view.find("\r\n\r\n");
      if (end == std::string_view::npos) return;
      const auto at = view.find("Content-Length: ");
      // A match past the blank line would be body text, hence at < end. 16 is the length of the
      // searched name with its colon and space. Without the header length_ stays 0, and then only
      // Error ends the transfer.
      if (at != std::string_view::npos && at < end)
        std::from_chars(view.data() + at + 16, view.data() + end, length_);
      s.Skip(end + 4);
      inBody_ = true;
    }
    // Small arrivals are left to gather into a full block, except for the tail: with length_ 1000
    // and body_ 900, the last 100 bytes are written at once.
    if (s.BytesAvailable() >= kWriteBlock || body_ + s.BytesAvailable() >= length_) Flush(s);
    if (length_ > 0 && body_ >= length_) {
      s.Close();
      Finish();
    }
  }

  void Flush(pf::TCPSocket& s) {
    // An error before the header is complete must not put header bytes into the file.
    if (!inBody_) return;
    const auto view = s.Peek();
    std::size_t at = 0;
    // write may take less than it was offered, so the rest is offered again from at.
    while (at < view.size()) {
      const ssize_t n = ::write(fd_, view.data() + at, view.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    body_ += at;
    s.Skip(view.size());
  }

  void Finish() { loop_.quit(); }

  pf::TCPSocket socket_;
  QEventLoop loop_;
  int fd_;
  bool inBody_ = false;
  std::uint64_t length_ = 0;
  std::uint64_t body_ = 0;
};

Run Ours(int port, const std::string& path, const std::string& out) {
  Run r;
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return r;
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  const double t0 = Now();
  {
    // The inner scope destroys the socket before the descriptor is closed and the clock read, so
    // its teardown is part of the measured time.
    Download d(port, path, fd);
    d.Run();
  }
  ::close(fd);
  r.seconds = Now() - t0;
  ::getrusage(RUSAGE_SELF, &after);
  // RUSAGE_SELF covers the whole process since its start, so only the difference belongs to this
  // download.
  r.cpu = CpuSeconds(after) - CpuSeconds(before);
  r.bytes = FileSize(out);
  return r;
}

// Sorts its own copy. An even count yields the upper middle value: of four, index 2, the third
// smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

constexpr const char* kUsage =
    "usage: bench-socket [--mib N] [--rounds N] [--dir FOLDER]\n"
    "  --mib N       size of the file fetched, in MiB (1 to 65536, default 1024)\n"
    "  --rounds N    fetches of each client (1 to 1000, default 5)\n"
    "  --dir FOLDER  where the fetched copies are written (default /tmp)\n";

// A whole decimal number within [low, high], else nullopt.
std::optional<std::uint64_t> Number(const std::string& text, std::uint64_t low,
                                    std::uint64_t high) {
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end check refuses trailing characters such as "12x"; empty text and a minus sign already
  // fail in from_chars.
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
    return std::nullopt;
  return n;
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "bench-socket: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::uint64_t mib = 1024;
  int rounds = 5;
  std::string dir = "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a != "--mib" && a != "--rounds" && a != "--dir") return Usage("unknown argument " + a);
    if (i + 1 >= argc) return Usage(a + " needs a value");
    // The next argument is taken as the value whatever it looks like, so "--mib --rounds" ends as
    // a bad number.
    const std::string value = argv[++i];
    if (a == "--dir") {
      dir = value;
      continue;
    }
    const auto n = a == "--mib" ? Number(value, 1, 65536) : Number(value, 1, 1000);
    if (!n) return Usage("bad number for " + a + ": " + value);
    if (a == "--mib")
      mib = *n;
    else
      rounds = static_cast<int>(*n);
  }
  // The limit of 65536 MiB gives 2^36 bytes, which needs the 64-bit type.
  const std::uint64_t size = mib << 20;

  test::NginxFixture nginx;
  if (!nginx.Ok()) {
    std::fprintf(stderr, "nginx did not start:\n%s\n", nginx.Log().c_str());
    return 1;
  }
  if (!test::WriteRandomFile(nginx.DocRoot() + "/big.bin", size)) return 1;
  // Removes the folder with its contents when main returns, also after a short file.
  QTemporaryDir outDir(QString::fromStdString(dir + "/bench-socket-XXXXXX"));
  const std::string curlOut = outDir.path().toStdString() + "/curl.bin";
  const std::string oursOut = outDir.path().toStdString() + "/ours.bin";
  const std::string url = nginx.Url("/big.bin");

  Curl(url, curlOut);  // warms the page cache and the server
  std::vector<double> curlRate, oursRate, curlCpu, oursCpu;
  // Kept as a fraction for sizes below 1 GiB: with 512 MiB it is 0.5, so 0.2 s of CPU counts as
  // 0.4 s per GiB.
  const double gib = static_cast<double>(size) / (1 << 30);
  for (int r = 0; r < rounds; ++r) {
    ::unlink(curlOut.c_str());
    ::unlink(oursOut.c_str());
    // Alternate who goes first, so neither always meets a freshly emptied page cache.
    Run c, o;
    if (r % 2 == 0) {
      c = Curl(url, curlOut);
      o = Ours(nginx.Port(), "/big.bin", oursOut);
    } else {
      o = Ours(nginx.Port(), "/big.bin", oursOut);
      c = Curl(url, curlOut);
    }
    if (c.bytes != size || o.bytes != size) {
      std::fprintf(stderr, "round %d: short file (curl %llu, socket %llu of %llu)\n", r + 1,
                   static_cast<unsigned long long>(c.bytes),
                   static_cast<unsigned long long>(o.bytes), static_cast<unsigned long long>(size));
      return 1;
    }
    curlRate.push_back(static_cast<double>(size) / (1 << 20) / c.seconds);
    oursRate.push_back(static_cast<double>(size) / (1 << 20) / o.seconds);
    curlCpu.push_back(c.cpu / gib);
    oursCpu.push_back(o.cpu / gib);
    std::printf("round %d: curl %.0f MiB/s %.3f s CPU/GiB | TCPSocket %.0f MiB/s %.3f s CPU/GiB\n",
                r + 1, curlRate.back(), curlCpu.back(), oursRate.back(), oursCpu.back());
  }
  ::unlink(curlOut.c_str());
  ::unlink(oursOut.c_str());
  // Each median is taken on its own, so the ratios below may compare different rounds.
  const double cr = Median(curlRate), orr = Median(oursRate);
  const double cc = Median(curlCpu), oc = Median(oursCpu);
  std::printf("median of %d rounds, %llu MiB:\n", rounds, static_cast<unsigned long long>(mib));
  std::printf("  curl       %8.0f MiB/s  %.3f s CPU/GiB\n", cr, cc);
  std::printf("  TCPSocket  %8.0f MiB/s  %.3f s CPU/GiB\n", orr, oc);
  // The targets are only printed; missing one does not change the exit code.
  std::printf("  throughput ratio %.2f (target >= 0.90), CPU ratio %.2f (target <= 1.50)\n",
              orr / cr, oc / cc);
  return 0;
}
