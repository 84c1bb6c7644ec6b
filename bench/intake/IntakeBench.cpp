// quorvin-intake-bench [messages] [clients]: each client sends its share of one-URL messages,
// one connection each, the next only after the server closed the last. Prints the rate and
// whether the window's queue holds every URL, each client's in the order it sent them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/QuorviServerSocket.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/io/FolderItem.h"
#include "platform/text/Fields.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Sends one message over its own connection and blocks until the server closes it. True only if
// the connection was made and the whole message was handed over.
bool Send(int port, const std::string& message) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // MSG_NOSIGNAL makes a connection closed by the server a failed send instead of a SIGPIPE that
  // would end the process.
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
                static_cast<ssize_t>(message.size());
  ::shutdown(fd, SHUT_WR);
  char c;
  // recv gives 0 when the server closes and -1 on an error; both end the wait. This wait keeps a
  // client's messages in sequence.
  while (ok && ::recv(fd, &c, 1, 0) > 0) {
  }
  ::close(fd);
  return ok;
}

// The window's queue: the current item (the first URL taken) and the waiting rows.
std::vector<std::string> Queue(DownloadWindow& w) {
  std::vector<std::string> urls;
  // The current item was taken before the waiting rows, so it must come first for the order check.
  if (w.EditField1.Exists() && !w.EditField1->Text().empty()) urls.push_back(w.EditField1->Text());
  for (int r = 0; r < w.ListBox1->ListCount(); ++r) urls.push_back(w.ListBox1->Cell(r, 0));
  return urls;
}

}  // namespace

int main(int argc, char** argv) {
  const int messages = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 50;
  // Equal shares must add up to the total: 10000 messages and 50 clients give 200 each. Text that
  // is not a number becomes 0 and is refused too.
  if (messages <= 0 || clients <= 0 || messages % clients != 0) {
    std::fprintf(stderr, "usage: quorvin-intake-bench [messages] [clients dividing messages]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  // Home and configuration point into a temporary folder before the application starts, so the run
  // does not touch the user's own settings.
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
  QDir().mkpath(home.path() + "/config");
  QApplication app(argc, argv);
  prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(home.path().toStdString() + "/bin"));
  myglobal::MG_ResetModuleState();
  myglobal::CL = "\r";
  myglobal::Pref = prefa{};
  myglobal::Pref.URLTranslation = 0;
  DownloadWindow::Install();
  pf::Ref<DownloadWindow> window = DownloadWindowBase::New().As<DownloadWindow>();

  auto server = pf::New<QuorviServerSocket>();
  // Port 0 lets the system pick a free port; the real number is read back after Listen.
  server->Port = 0;
  server->MinimumSocketsAvailable = 1;
  server->MaximumSocketsConnected = 99;
  server->Listen();
  if (!server->IsListening()) {
    std::fprintf(stderr, "cannot listen\n");
    return 1;
  }
  const int port = server->Port;
  const int each = messages / clients;
  // Atomic because the client threads change both counters while the event loop reads them.
  std::atomic<int> failed{0};
  std::atomic<int> running{clients};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    // The client number is copied because the loop variable changes; the rest is used by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, c] {
      for (int i = 0; i < each; ++i) {
        if (!Send(port, "$URL http://bench.test/c" + std::to_string(c) + "/" + std::to_string(i)))
          ++failed;
      }
      --running;
    });
  }
  QTimer poll;
  Clock::time_point end;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // The running count is tested first: once it is 0 the failure count is final, and the queue is
    // not copied on each tick while clients still send. Failed messages are not waited for.
    if (running == 0 && Queue(*window).size() >= static_cast<size_t>(messages - failed)) {
      end = Clock::now();
      QCoreApplication::exit(0);  // quit() would close the window first
    }
  });
  poll.start(1);
  app.exec();
  for (auto& t : threads) t.join();

  // Each client's URLs in the order it sent them.
  const std::vector<std::string> queue = Queue(*window);
  const int rows = static_cast<int>(queue.size());
  std::map<std::string, int> next;
  bool ordered = true;
  for (const std::string& url : queue) {
    const std::string client = pf::NthFieldB(url, "/", 4);
    const std::string n = pf::NthFieldB(url, "/", 5);
    // A client's expected number starts at 0 and rises with each of its rows, so clients may
    // interleave freely. A gap shows: after 0, the row 2 meets an expected 1.
    if (n != std::to_string(next[client]++)) ordered = false;
  }
  const double seconds = std::chrono::duration<double>(end - start).count();
  std::printf("messages %d clients %d failed %d: %.0f messages/s (%.3f s); queue %d, %s\n",
              messages, clients, failed.load(), messages / seconds, seconds, rows,
              ordered ? "each client's order kept" : "ORDER BROKEN");
  std::fflush(stdout);
  server->StopListening();
  window->Close();
  // The row count is needed besides the order, since losing a client's last URLs leaves the rest
  // in order.
  return rows == messages && ordered ? 0 : 1;
}
