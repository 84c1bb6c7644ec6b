#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "RecordingDownloadWindow.h"
#include "app/DownloadWindowBase.h"
#include "app/QuorviApiSocket.h"
#include "app/QuorviServerSocket.h"
#include "app/myglobal.h"
#include "platform/core/Clock.h"
#include "support/RunUntil.h"

namespace {

using Clock = std::chrono::steady_clock;

// A blocking loopback client of the local API.
class Client {
 public:
  explicit Client(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    timeval tv{15, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return connected_; }
  // False once the server has closed (the write fails).
  bool Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
  void EndWriting() { ::shutdown(fd_, SHUT_WR); }
  // Waits for the server's close; the bytes it wrote before (none expected), or "timeout".
  std::string WaitForClose() {
    std::string got;
    char buf[256];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n == 0) return got;
      if (n < 0) return errno == ECONNRESET ? got : "timeout";
      got.append(buf, static_cast<size_t>(n));
    }
  }
  // Ends with a reset instead of an orderly close.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// One message, sent whole, the writing side closed, answered by the server's close.
std::string SendMessage(int port, const std::string& message) {
  Client c(port);
  if (!c.Connected() || !c.Send(message)) return "not sent";
  c.EndWriting();
  return c.WaitForClose();
}

class LocalApi : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    myglobal::CL = "\r";
    myglobal::Pref.ErrorLogCheck = 1;
    window_ = DownloadWindowBase::New();
    server_ = pf::New<QuorviServerSocket>();
    server_->Port = 0;
    server_->MinimumSocketsAvailable = 1;
    server_->MaximumSocketsConnected = 99;
    server_->Listen();
    ASSERT_TRUE(server_->IsListening());
    port_ = server_->Port;
  }
  void TearDown() override {
    server_->StopListening();
    server_ = nullptr;
    window_ = nullptr;
    QuorviApiSocket::DeadlineMs = QuorviApiSocket::kDeadlineMs;
    AppFixture::TearDown();
  }
  const std::vector<RecordingDownloadWindow::Batch>& Batches() const {
    return Recording(window_).ReceivedBatches();
  }
  // Runs the loop while `client` works in its own thread.
  void RunWith(const std::function<void()>& client, const std::function<bool()>& done,
               int timeoutMs = 8000) {
    std::atomic<bool> finished{false};
    std::thread t([&] {
      client();
      finished = true;
    });
    EXPECT_TRUE(test::RunUntil([&] { return finished && done(); }, timeoutMs));
    if (!finished) test::RunUntil([&] { return finished.load(); }, 20000);
    t.join();
  }

  pf::Ref<DownloadWindowBase> window_;
  pf::Ref<QuorviServerSocket> server_;
  int port_ = 0;
};

TEST(LocalApiMessage, ParseTable) {
  myglobal::CL = "\r";
  struct Case {
    std::string message;
    bool ok;
    std::string urls;
    std::string referer;
  };
  using namespace std::string_literals;
  const std::string nulHigh = "$URL http://a/\0\xE3\x81\x82"s;
  const Case cases[] = {
      {"$URL http://a/1", true, "http://a/1", ""},
      {"$URL http://a/1, http://a/2 ,http://a/3", true, "http://a/1\r http://a/2 \rhttp://a/3", ""},
      {"$URL http://a/1,http://a/2 $REFERER http://r/p", true, "http://a/1\rhttp://a/2",
       "http://r/p"},
      {"$REFERER http://r/p $URL http://a/1", true, "http://a/1", "http://r/p"},
      {"$REFERER http://r/p", false, "", "http://r/p"},
      {"$URL    ", false, "", ""},
      {"$URL$FILENAME x", false, "", ""},
      {"$url http://a/1", false, "", ""},
      {" $URL http://a/1", false, "", ""},
      {"\r\n$URL http://a/1", false, "", ""},
      {"$URL http://a/1 $URL http://b/2", true, "http://a/1", ""},
      {"$URL http://a/1 $FILENAME f.zip $REFERER http://r/", true, "http://a/1", "http://r/"},
      {"$URL http://a/x$y", true, "http://a/x", ""},
      {"$URL=http://a/1", true, "=http://a/1", ""},
      {"$URL http://a/1\r\n", true, "http://a/1", ""},
      {"$URL ,,", true, "\r\r", ""},
      {"$URLX a", true, "X a", ""},
      {"$$URL http://a/1", true, "http://a/1", ""},
      {nulHigh, true, nulHigh.substr(5), ""},
      {"$URL http://a/1 $REFERER http://r/\r\nX-Evil:\0 1"s, true, "http://a/1",
       "http://r/X-Evil: 1"},
      {"$URL http://a/1 $REFERER", true, "http://a/1", ""},
      {"$URL http://a/1 $REFERER $", true, "http://a/1", ""},
      {"$", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const QuorviApiSocket::Message m = QuorviApiSocket::Parse(c.message);
    EXPECT_EQ(m.ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(m.urls, c.urls);
      EXPECT_EQ(m.referer, c.referer);
    }
  }
}

TEST_F(LocalApi, MessagesReachTheNewestWindowAndNothingIsWrittenBack) {
  pf::Ref<DownloadWindowBase> older = window_;
  window_ = DownloadWindowBase::New();
  std::string answer;
  RunWith([&] { answer = SendMessage(port_, "$URL http://a/1,http://a/2 $REFERER http://r/"); },
          [&] { return !Batches().empty(); });
  EXPECT_EQ(answer, "");
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://a/1\rhttp://a/2");
  EXPECT_EQ(Batches()[0].referer, "http://r/");
  EXPECT_FALSE(Batches()[0].translateNow);
  EXPECT_TRUE(Recording(older).ReceivedBatches().empty());

  // A client that waits for an answer is closed without one once it falls silent.
  RunWith(
      [&] {
        Client c(port_);
        c.Send("$URL http://a/3");
        answer = c.WaitForClose();
      },
      [&] { return Batches().size() == 2; });
  EXPECT_EQ(answer, "");
  EXPECT_EQ(Batches()[1].text, "http://a/3");
}

TEST_F(LocalApi, SerialAndParallelClientsAreAllServedInTheirOrder) {
  RunWith(
      [&] {
        for (int i = 0; i < 200; ++i) SendMessage(port_, "$URL http://s/" + std::to_string(i));
      },
      [&] { return Batches().size() == 200; }, 20000);
  ASSERT_EQ(Batches().size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(Batches()[i].text, "http://s/" + std::to_string(i));

  RunWith(
      [&] {
        std::vector<std::thread> clients;
        for (int i = 0; i < 50; ++i)
          clients.emplace_back(
              [&, i] { SendMessage(port_, "$URL http://p/" + std::to_string(i)); });
        for (auto& t : clients) t.join();
      },
      [&] { return Batches().size() == 250; }, 20000);
  std::set<std::string> parallel;
  for (size_t i = 200; i < Batches().size(); ++i) parallel.insert(Batches()[i].text);
  EXPECT_EQ(parallel.size(), 50u);
}

TEST_F(LocalApi, SlowPeersAreReadUntilSilentOrClosedAtTheDeadline) {
  QuorviApiSocket::DeadlineMs = 1500;
  // Three pieces 50 ms apart make one message.
  std::string answer;
  RunWith(
      [&] {
        Client c(port_);
        for (const char* piece : {"$URL ht", "tp://a/", "x"}) {
          c.Send(piece);
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        answer = c.WaitForClose();
      },
      [&] { return Batches().size() == 1; });
  EXPECT_EQ(answer, "");
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://a/x");

  // One byte every 100 ms never falls silent: closed at the deadline, nothing queued.
  const std::string message = "$URL http://slow/abcdefghijklmnopqrstuvwxyz";
  bool closedEarly = false;
  Clock::time_point start, closed;
  RunWith(
      [&] {
        Client c(port_);
        start = Clock::now();
        for (char ch : message) {
          if (!c.Send(std::string(1, ch))) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        closed = Clock::now();
        closedEarly = c.WaitForClose() == "";
      },
      [] { return true; }, 10000);
  EXPECT_TRUE(closedEarly);
  EXPECT_LT(closed - start, std::chrono::milliseconds(1500 + 1000));
  test::RunFor(300);
  EXPECT_EQ(Batches().size(), 1u);
}

// The silence that ends a message is the peer's: bytes that came in time while the loop was held
// up belong to the message, though the idle wait has run out by the time the loop looks.
TEST_F(LocalApi, ALoopHeldUpPastTheIdleWaitStillReadsTheBytesThatCameInTime) {
  std::atomic<bool> held{false}, sent{false};
  Client c(port_);
  ASSERT_TRUE(c.Connected());
  ASSERT_TRUE(c.Send("$URL http://one/"));
  test::RunFor(100);  // the first piece is read, the idle wait running
  std::thread late([&] {
    while (!held) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sent = c.Send(",http://two/");
  });
  // The loop stays held until the second piece is out and the idle wait is well over.
  const Clock::time_point heldAt = Clock::now();
  held = true;
  late.join();
  std::this_thread::sleep_until(heldAt + std::chrono::milliseconds(QuorviApiSocket::kIdleMs + 300));
  ASSERT_TRUE(sent);
  ASSERT_TRUE(test::RunUntil([&] { return !Batches().empty(); }));
  test::RunFor(50);
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://one/\rhttp://two/");
}

TEST_F(LocalApi, OversizedAndResetMessagesQueueNothingAndTheNextClientIsServed) {
  std::string big = "$URL http://big/" + std::string(2 * 1024 * 1024, 'a');
  std::string answer = "none";
  myglobal::g_ErrorLog.clear();
  RunWith(
      [&] {
        Client c(port_);
        c.Send(big);
        answer = c.WaitForClose();
        Client r(port_);
        r.Send("$URL http://reset/");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        r.Reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        SendMessage(port_, "$URL http://next/");
      },
      [&] { return !Batches().empty(); });
  EXPECT_EQ(answer, "");  // closed by the server (a reset, with the rest unread)
  test::RunFor(300);
  // The sender is told nothing; the error log is.
  EXPECT_NE(myglobal::g_ErrorLog.find("System Error - QuorviApiSocket<Read> a local API message "
                                      "over 1 MiB was dropped: nothing of it was queued"),
            std::string::npos)
      << myglobal::g_ErrorLog;
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://next/");
}

TEST_F(LocalApi, NinetyNineSilentPeersHoldTheNextClientOnlyUntilTheDeadline) {
  QuorviApiSocket::DeadlineMs = 3000;
  std::vector<std::unique_ptr<Client>> idle;
  const Clock::time_point start = Clock::now();
  // Connects wait in the listen queue until the loop accepts them.
  RunWith(
      [&] {
        for (int i = 0; i < 99; ++i) idle.push_back(std::make_unique<Client>(port_));
      },
      [] { return true; });
  EXPECT_TRUE(test::RunUntil([&] { return server_->ActiveConnections() == 99; }, 2500));
  // The listen queue is first in, first out: this client comes after the 99.
  std::string answer = "none";
  RunWith([&] { answer = SendMessage(port_, "$URL http://held/"); },
          [&] { return !Batches().empty(); });
  EXPECT_EQ(answer, "");
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://held/");
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2900));
  // Every idle peer was closed by the server.
  int closed = 0;
  RunWith(
      [&] {
        for (auto& c : idle) closed += c->WaitForClose() == "" ? 1 : 0;
      },
      [] { return true; });
  EXPECT_EQ(closed, 99);
}

#if QUORVIN_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The memory this process holds, in KiB: resident memory, or under the address sanitizer,
// whose quarantine keeps freed blocks resident, the bytes still allocated.
long HeldKb() {
#if QUORVIN_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
#endif
}

// A thousand connections at once: small messages, silent peers, peers that send a byte now
// and then, and messages of 10 MiB. The server serves at most 99 at a time, queues every small
// message and nothing else, keeps its memory bounded and is there for the next client.
TEST_F(LocalApi, AFloodOfAThousandConnectionsStaysWithinItsBounds) {
  QuorviApiSocket::DeadlineMs = 1000;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur < 4096) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  constexpr int kSmall = 700, kSilent = 150, kSlow = 100, kHuge = 50;
  const long before = HeldKb();
  std::atomic<int> served{0}, running{0};
  std::vector<std::thread> peers;
  auto spawn = [&](std::function<void()> f) {
    ++running;
    peers.emplace_back([&running, f] {
      f();
      --running;
    });
  };
  for (int t = 0; t < 4; ++t)
    spawn([&, t] {
      for (int i = t; i < kSmall; i += 4)
        if (SendMessage(port_, "$URL http://flood/" + std::to_string(i)) == "") ++served;
    });
  spawn([&] {
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < kSilent; ++i) silent.push_back(std::make_unique<Client>(port_));
    for (auto& c : silent) c->WaitForClose();
  });
  spawn([&] {
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < kSlow; ++i) slow.push_back(std::make_unique<Client>(port_));
    const std::string message = "$URL http://slow/";
    // A byte to each peer every 20 ms until the server has closed it: never a pause the idle
    // timer (250 ms) would end the message at, even on a busy machine, and no peer still
    // waiting in the queue falls silent before its deadline.
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    for (size_t at = 0; Clock::now() < until; ++at) {
      bool open = false;
      for (auto& c : slow)
        if (c && (open = true) && !c->Send(std::string(1, message[at % message.size()]))) c.reset();
      if (!open) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  auto huge = std::make_shared<const std::string>("$URL http://huge/" + std::string(10 << 20, 'h'));
  // Half of them at once: a server that kept whole messages would hold 250 MiB.
  for (int t = 0; t < kHuge / 2; ++t)
    spawn([&] {
      for (int i = 0; i < 2; ++i) {
        Client c(port_);
        c.Send(*huge);  // fails once the server has closed
        c.EndWriting();
        c.WaitForClose();
      }
    });
  int most = 0;
  long peak = before;
  const Clock::time_point start = Clock::now();
  EXPECT_TRUE(test::RunUntil(
      [&] {
        most = std::max(most, server_->ActiveConnections());
        peak = std::max(peak, HeldKb());
        return running == 0;
      },
      30000));
  for (std::thread& t : peers) t.join();
  huge.reset();
  const auto took = Clock::now() - start;
  EXPECT_LE(most, 99);
  EXPECT_EQ(served, kSmall);
  // Still up: the next client is served.
  std::string answer = "none";
  RunWith([&] { answer = SendMessage(port_, "$URL http://after/"); },
          [&] { return Batches().size() == static_cast<size_t>(kSmall) + 1; });
  EXPECT_EQ(answer, "");
  std::set<std::string> texts;
  for (const auto& b : Batches()) texts.insert(b.text);
  EXPECT_EQ(texts.size(), static_cast<size_t>(kSmall) + 1);
  EXPECT_EQ(texts.count("http://after/"), 1u);
  EXPECT_EQ(*texts.begin(), "http://after/");  // every other one is http://flood/N
  EXPECT_EQ(texts.rbegin()->rfind("http://flood/", 0), 0u);
  // 500 MiB were offered; what the server holds is bounded by its message cap.
  const long after = HeldKb();
  EXPECT_LT(peak - before, 96 * 1024) << "KiB before " << before << ", peak " << peak;
  EXPECT_LT(after - before, 16 * 1024) << "KiB before " << before << ", after " << after;
  std::printf(
      "flood: %lld ms, most %d connections, memory %ld -> peak %ld -> %ld KiB\n",
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
      most, before, peak, after);
}

TEST_F(LocalApi, WithNoDownloadWindowOpenOneIsOpenedForTheUrls) {
  window_->TryClose(false);
  const auto count = [] {
    int n = 0;
    for (const auto& w : myglobal::g_DownloaderS) n += w ? 1 : 0;
    return n;
  };
  RunWith([&] { SendMessage(port_, "$URL http://a/1 $REFERER http://r/"); },
          [&] { return count() == 1; });
  const pf::Ref<DownloadWindowBase> opened = myglobal::MG_NewestDownloadWindow();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->Visible());
  RunWith([&] { SendMessage(port_, "$URL http://a/2"); },
          [&] { return Recording(opened).ReceivedBatches().size() == 2; });
  ASSERT_EQ(Recording(opened).ReceivedBatches().size(), 2u);
  EXPECT_EQ(Recording(opened).ReceivedBatches()[0].text, "http://a/1");
  EXPECT_EQ(Recording(opened).ReceivedBatches()[0].referer, "http://r/");
  EXPECT_EQ(Recording(opened).ReceivedBatches()[1].text, "http://a/2");
  EXPECT_EQ(count(), 1);
}

// The shell scripts of the senders below: $1 is the port, $2 the message.
constexpr const char* kRedirect = "printf %s \"$2\" >/dev/tcp/127.0.0.1/$1";
constexpr const char* kHoldOpen =
    "exec 3<>/dev/tcp/127.0.0.1/$1 && printf %s \"$2\" >&3 && timeout 5 cat <&3 >/dev/null";

bool CanBeAStranger() {
  return geteuid() == 0 && std::system("command -v setpriv >/dev/null") == 0;
}

// Runs `script` in bash, as another user of the machine (through setpriv) with `stranger`,
// and waits for its end; whatever it ends with is of no interest.
void RunSender(const char* script, int port, const std::string& message, bool stranger) {
  std::vector<std::string> args;
  if (stranger) args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (std::string a : {std::string("bash"), std::string("-c"), std::string(script),
                        std::string("sender"), std::to_string(port), message})
    args.push_back(std::move(a));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

void SendAsStranger(int port, const std::string& message) {
  RunSender(kHoldOpen, port, message, true);
}

// The ways a sender hands over its message. Those that close at once do it before the server
// looks (the loop is not running), so their end is closed by then, and they are served. A
// sender still connected is served when it is ours and closed at once when it is another
// user's. (Another user's closed end passes or not as the kernel still shows its maker or not:
// no expectation here.)
TEST_F(LocalApi, EverySenderStyleOfOurOwnIsServedAndAStrangerStillConnectedIsNot) {
  struct Case {
    const char* name;
    bool stranger;
    bool closesFirst;  // done before the loop runs
    std::function<void(int port, const std::string& message)> send;
    bool served;
  };
  const auto shell = [](const char* script, bool stranger) {
    return [script, stranger](int port, const std::string& m) {
      RunSender(script, port, m, stranger);
    };
  };
  const Case cases[] = {
      {"connect, send, close", false, true,
       [](int port, const std::string& m) {
         Client c(port);
         c.Send(m);
       },
       true},
      {"a shell's /dev/tcp redirect", false, true, shell(kRedirect, false), true},
      {"shut down the writing side and wait", false, false,
       [](int port, const std::string& m) { SendMessage(port, m); }, true},
      {"hold the end open until closed", false, false, shell(kHoldOpen, false), true},
      {"another user holding the end open", true, false, shell(kHoldOpen, true), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stranger && !CanBeAStranger()) {
      std::printf("not tried without root and setpriv: %s\n", c.name);
      continue;
    }
    const size_t before = Batches().size();
    const std::string url = "http://style/" + std::to_string(++n);
    const auto arrived = [&] { return Batches().size() > before; };
    if (c.closesFirst) {
      c.send(port_, "$URL " + url);
      if (c.served) {
        EXPECT_TRUE(test::RunUntil(arrived, 30000));
      }
    } else {
      RunWith([&] { c.send(port_, "$URL " + url); }, [&] { return !c.served || arrived(); });
    }
    if (!c.served) {
      test::RunFor(300);
      EXPECT_NE(myglobal::g_ErrorLog.find("QuorviServerSocket<Accept> a connection from user "
                                          "65534 was closed"),
                std::string::npos);
    }
    ASSERT_EQ(Batches().size(), before + (c.served ? 1 : 0));
    if (c.served) {
      EXPECT_EQ(Batches().back().text, url);
    }
  }
}

// While the loop is busy, connections wait in the kernel's queue: when it turns, every one is
// accepted and looked up before any is served, so a stranger still connected is refused and our
// own sender, closed by then, is served.
TEST_F(LocalApi, ABurstWaitingForABusyLoopIsLookedUpWholeBeforeAnyIsServed) {
  if (!CanBeAStranger()) GTEST_SKIP() << "needs root and setpriv to connect as another user";
  std::vector<std::string> args = {
      "setpriv", "--reuid=65534", "--regid=65534",       "--clear-groups",           "bash", "-c",
      kHoldOpen, "sender",        std::to_string(port_), "$URL http://stranger/held"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t stranger = -1;
  ASSERT_EQ(posix_spawnp(&stranger, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  // The loop does not run meanwhile: both connections wait for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    Client own(port_);
    ASSERT_TRUE(own.Connected());
    ASSERT_TRUE(own.Send("$URL http://us/after"));
  }
  EXPECT_TRUE(test::RunUntil([&] {
    return !Batches().empty() &&
           myglobal::g_ErrorLog.find("user 65534 was closed") != std::string::npos;
  }));
  int status = 0;
  ::waitpid(stranger, &status, 0);
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://us/after");
}

TEST_F(LocalApi, AnotherUsersConnectionsAreClosedAtOnceAndLoggedOnceAMinute) {
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0)
    GTEST_SKIP() << "needs root and setpriv to connect as another user";
  pf::FakeClock clock;
  pf::ScopedClock installed(clock);
  const auto refusals = [] {
    size_t n = 0;
    for (size_t at = 0;
         (at = myglobal::g_ErrorLog.find("QuorviServerSocket<Accept>", at)) != std::string::npos;
         ++at)
      ++n;
    return n;
  };
  const auto started = Clock::now();
  RunWith([&] { SendAsStranger(port_, "$URL http://stranger/1"); },
          [&] { return refusals() == 1; });
  // The stranger saw its connection end at once, not at the deadline.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
  EXPECT_NE(myglobal::g_ErrorLog.find("user 65534"), std::string::npos);
  RunWith([&] { SendAsStranger(port_, "$URL http://stranger/2"); }, [] { return true; });
  EXPECT_EQ(refusals(), 1u);
  clock.AdvanceMs(60000);
  RunWith([&] { SendAsStranger(port_, "$URL http://stranger/3"); },
          [&] { return refusals() == 2; });
  // Our own user is still served.
  RunWith([&] { SendMessage(port_, "$URL http://us/"); }, [&] { return !Batches().empty(); });
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].text, "http://us/");
}

TEST_F(LocalApi, ATakenPortIsLoggedAndStartUpRunsOn) {
  pf::ServerSocket holder;
  holder.Listen();
  ASSERT_TRUE(holder.IsListening());
  App::ApiPort = holder.Port;
  App& app = Start();
  EXPECT_TRUE(test::RunUntil([&] {
    return myglobal::g_ErrorLog.find("System Error - QuorviServerSocket<Listen> 127.0.0.1:" +
                                     std::to_string(holder.Port)) != std::string::npos;
  }));
  EXPECT_FALSE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_FALSE(app.QuitRequested());
  EXPECT_TRUE(myglobal::g_ClipboardTimer);
  App::ApiPort = 0;
}

// The program tests run the program on a port of their own; a value that names no port gives
// no local API at all rather than the user's port.
TEST_F(LocalApi, TheEnvironmentMayNameThePortAndAnythingElseListensNowhere) {
  const struct {
    const char* value;
    int port;
  } cases[] = {{nullptr, 10248}, {"10249", 10249}, {"65535", 65535},   {"1", 1},
               {"0", -1},        {"65536", -1},    {"", -1},           {"12a", -1},
               {" 80", -1},      {"-5", -1},       {"99999999999", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    EXPECT_EQ(App::ApiPortFrom(c.value), c.port);
  }
  App::ApiPort = -1;
  Start();
  EXPECT_TRUE(test::RunUntil([&] {
    return myglobal::g_ErrorLog.find("System Error - QuorviServerSocket<Listen> 127.0.0.1:-1") !=
           std::string::npos;
  }));
  EXPECT_FALSE(myglobal::g_QuorviApiSocket->IsListening());
  App::ApiPort = 0;
}

}  // namespace
