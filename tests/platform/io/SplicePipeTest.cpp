/*
 * Sends known bytes over a loopback TCP connection and checks what arrives in a file, first
 * through SplicePipe::Move and then through BinaryStream::ReceiveFrom. A thread sends while the
 * test loops over the receiving call, polling when nothing was moved and stopping at the end of
 * the stream or on an error. The sent string is shared with the thread by reference, so the thread
 * is joined while that string is still alive.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/io/BinaryStream.h"
#include "platform/io/SplicePipe.h"
#include "platform/io/TempFolder.h"

namespace {

// A loopback TCP connection: `client` non-blocking as the application's sockets are, `server`
// blocking, for a sender thread.
struct Connection {
  int client = -1;
  int server = -1;
  Connection() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    // The port stays 0, so the kernel picks a free one at bind, and getsockname reads it back for
    // the connect.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The handshake completes against the listen backlog before accept is called, so one thread
    // can open both ends.
    connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    server = accept(listener, nullptr, nullptr);
    close(listener);
    // Switched only after connecting, since a connect on a non-blocking socket may return before
    // it is finished.
    fcntl(client, F_SETFL, fcntl(client, F_GETFL) | O_NONBLOCK);
  }
  ~Connection() {
    close(client);
    if (server >= 0) close(server);
  }
  void WaitReadable() const {
    pollfd p{client, POLLIN, 0};
    // The result is not used: after data, the end of the stream or 5 seconds, the caller simply
    // tries again.
    poll(&p, 1, 5000);
  }
  // Sends everything, then closes: the client sees the end of stream.
  std::thread SendAndClose(const std::string& bytes) {
    const int fd = server;
    // The thread now owns the descriptor, and clearing it here stops the destructor from closing
    // it a second time.
    server = -1;
    return std::thread([fd, &bytes] {
      for (std::size_t at = 0; at < bytes.size();) {
        // A send may take only part of the bytes. With MSG_NOSIGNAL a closed peer gives an error
        // that ends the loop, instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
};

std::string RandomBytes(std::size_t n) {
  // The fixed seed gives the same bytes in every run, and varied content makes lost or swapped
  // blocks visible.
  std::mt19937 gen(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

std::string ReadWhole(const std::string& path) {
  std::string out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

// Spliced into a plain file, and through the buffer into one splice cannot write (O_APPEND):
// the file gets exactly the bytes sent, never more per call than asked for.
TEST(SplicePipe, MovesWhatArrivesInOrderAndNoMoreThanAsked) {
  const std::string data = RandomBytes(3 * 1024 * 1024 + 17);
  for (const int extra : {0, O_APPEND}) {
    SCOPED_TRACE(extra);
    TempFolder dir;
    const int file = open((dir / "f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extra, 0600);
    Connection c;
    pf::io::SplicePipe pipe;
    std::thread sender = c.SendAndClose(data);
    off_t at = 0;
    c.WaitReadable();
    pf::io::SplicePipe::Result r = pipe.Move(c.client, file, at, 1000);
    EXPECT_EQ(r.moved, 1000);
    while (!r.sourceEnded && r.fileError == 0) {
      r = pipe.Move(c.client, file, at, 700000);
      EXPECT_LE(r.moved, 700000);
      // Moving 0 bytes means only that nothing has arrived yet; sourceEnded alone marks the end.
      if (r.moved == 0 && !r.sourceEnded) c.WaitReadable();
    }
    sender.join();
    close(file);
    EXPECT_EQ(r.fileError, 0);
    // Move advances the caller's offset, so it ends up as the total over all calls.
    EXPECT_EQ(at, static_cast<off_t>(data.size()));
    // Compared inside EXPECT_TRUE, so a failure does not print megabytes of binary data.
    EXPECT_TRUE(ReadWhole(dir / "f") == data);
  }
}

TEST(SplicePipe, NothingWaitingMovesNothingUntilTheEnd) {
  TempFolder dir;
  const int file = open((dir / "f").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Connection c;
  pf::io::SplicePipe pipe;
  off_t at = 0;
  const auto r = pipe.Move(c.client, file, at, 4096);
  EXPECT_EQ(r.moved, 0);
  EXPECT_FALSE(r.sourceEnded);
  // Ends the sending direction only; the descriptor stays open for the destructor to close.
  shutdown(c.server, SHUT_WR);
  c.WaitReadable();
  EXPECT_TRUE(pipe.Move(c.client, file, at, 4096).sourceEnded);
  close(file);
}

// A full disk: the stream fails with EFBIG and its file holds a prefix of what was sent.
TEST(BinaryStreamReceive, AFullDiskFailsAndLeavesAPrefix) {
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; once it is
  // ignored, the write fails with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::string data = RandomBytes(2 * 1024 * 1024);
  TempFolder dir;
  auto stream = pf::BinaryStream::Create(pf::FolderItem(dir / "f"));
  ASSERT_TRUE(stream);
  ASSERT_TRUE(stream->Write("head"));  // buffered bytes reach the file first
  Connection c;
  std::thread sender = c.SendAndClose(data);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit low = old;
  // Only the soft limit drops, so it can be raised again without privileges. At 1 MiB it is half
  // of what is sent, and it holds for the whole process until it is restored.
  low.rlim_cur = 1024 * 1024;
  setrlimit(RLIMIT_FSIZE, &low);
  int64_t moved = 0;
  bool ended = false;
  while (moved >= 0 && !ended) {
    moved = stream->ReceiveFrom(c.client, 1 << 20, &ended);
    if (moved == 0 && !ended) c.WaitReadable();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(moved, -1);
  EXPECT_EQ(stream->LastErrorCode(), EFBIG);
  // The sender may be blocked in send with data nobody will read; this makes its send fail, so the
  // join can return.
  shutdown(c.client, SHUT_RDWR);
  sender.join();
  stream.reset();
  const std::string got = ReadWhole(dir / "f");
  ASSERT_LE(got.size(), 1024u * 1024u);
  ASSERT_GE(got.size(), 4u);
  EXPECT_EQ(got.substr(0, 4), "head");
  // The file begins with the 4 bytes of "head", so its byte 4 is byte 0 of the data.
  EXPECT_TRUE(got.substr(4) == data.substr(0, got.size() - 4));
}

}  // namespace
