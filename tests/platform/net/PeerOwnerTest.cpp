#include "platform/net/PeerOwner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr uid_t kStranger = 65534;

// A descriptor closed when it goes.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

int Port(int fd) {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return ntohs(a.sin_port);
}

// A loopback listener and, for each client, the server's end of its connection.
class Loopback {
 public:
  Loopback() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(listener_.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(listener_.fd, 8), 0);
  }
  int ListenPort() const { return Port(listener_.fd); }
  // Connects `client` and answers the accepted end.
  int Connect(int client) const {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(ListenPort()));
    EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return ::accept4(listener_.fd, nullptr, nullptr, SOCK_CLOEXEC);
  }

 private:
  Fd listener_;
};

pf::TcpEnd V4(const char* address, int port) {
  pf::TcpEnd e;
  e.family = AF_INET;
  EXPECT_EQ(::inet_pton(AF_INET, address, &e.address[0]), 1);
  e.port = static_cast<uint16_t>(port);
  return e;
}

pf::TcpEnd V6(const char* address, int port) {
  pf::TcpEnd e;
  e.family = AF_INET6;
  EXPECT_EQ(::inet_pton(AF_INET6, address, e.address), 1);
  e.port = static_cast<uint16_t>(port);
  return e;
}

pf::TcpEnd Loop(int port) {
  return V4("127.0.0.1", port);
}

// The first user namespace's map: every user is mapped as itself.
bool EveryUidMapped() {
  std::ifstream map("/proc/self/uid_map");
  unsigned long inside = 1, outside = 1, count = 0;
  map >> inside >> outside >> count;
  return inside == 0 && outside == 0 && count == 4294967295ul && !(map >> inside);
}

std::string ProcTcp() {
  std::ifstream in("/proc/net/tcp");
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A socket belongs to the user it was made as: the effective user is switched for the call.
int SocketAs(uid_t uid) {
  const uid_t own = geteuid();
  if (uid != own && seteuid(uid) != 0) return -1;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (uid != own) {
    EXPECT_EQ(seteuid(own), 0);
  }
  return fd;
}

using pf::PeerOwner;

TEST(PeerOwner, TheOwnerOfTheOtherEndIsFoundBothWays) {
  Loopback server;
  for (const uid_t uid : {geteuid(), kStranger}) {
    SCOPED_TRACE(uid);
    if (uid == kStranger && geteuid() != 0) GTEST_SKIP() << "another user's end needs root";
    Fd client(SocketAs(uid));
    ASSERT_GE(client.fd, 0);
    Fd accepted(server.Connect(client.fd));
    ASSERT_GE(accepted.fd, 0);
    EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd), PeerOwner::Of(uid));
    EXPECT_EQ(
        pf::PeerOwnerFromProcTable(ProcTcp(), Loop(Port(client.fd)), Loop(server.ListenPort())),
        PeerOwner::Of(uid));
  }
}

TEST(PeerOwner, AnEndThatHasGoneHasNoOwner) {
  // Closed first, the client's end lingers as a TIME-WAIT entry without an owner (it shows
  // user 0, which must not pass for root).
  Loopback server;
  Fd accepted(-1);
  int clientPort = 0;
  {
    Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    accepted.fd = server.Connect(client.fd);
    clientPort = Port(client.fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(accepted.fd, 0);
  EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd), PeerOwner::GoneAway());
  EXPECT_EQ(pf::PeerOwnerFromProcTable(ProcTcp(), Loop(clientPort), Loop(server.ListenPort())),
            PeerOwner::GoneAway());
  EXPECT_EQ(pf::LoopbackPeerOwner(-1), PeerOwner{});
}

// Another user's socket, closed with bytes still to deliver (more than the connection takes
// before the server reads): its maker where the kernel keeps it, else nobody, never root.
// Where the kernel shows the maker, the overflow user's own end (65534) is that user's too in
// the first user namespace, not nobody.
TEST(PeerOwner, AClosedEndStillDeliveringIsItsMakersOrNobodys) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's end needs root";
  bool makerShown = false;
  for (const uid_t other : {uid_t{12345}, kStranger}) {
    SCOPED_TRACE(other);
    Loopback server;
    Fd client(SocketAs(other));
    ASSERT_GE(client.fd, 0);
    Fd accepted(server.Connect(client.fd));
    ASSERT_GE(accepted.fd, 0);
    const int clientPort = Port(client.fd);
    const std::string chunk(1 << 16, 'x');
    while (::send(client.fd, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    ::close(client.fd);
    client.fd = -1;
    const PeerOwner owner = pf::LoopbackPeerOwner(accepted.fd);
    EXPECT_TRUE(owner == PeerOwner::Of(other) || owner == PeerOwner::GoneAway()) << owner.uid;
    EXPECT_EQ(pf::PeerOwnerFromProcTable(ProcTcp(), Loop(clientPort), Loop(server.ListenPort())),
              owner);
    if (other != kStranger) {
      makerShown = owner == PeerOwner::Of(other);
    } else if (makerShown && EveryUidMapped()) {
      EXPECT_EQ(owner, PeerOwner::Of(kStranger));
    }
  }
}

TEST(PeerOwner, TheProcTableIsMatchedByTheWholeAddressPair) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
      "timeout inode\n"
      "   0: 0100007F:2810 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000  "
      "0 111 1 0 20 4 30 10 -1\n"
      "   1: 0100007F:9C40 0100007F:2811 01 00000000:00000000 00:00000000 00000000  1001  "
      "0 222 1 0 20 4 30 10 -1\n"
      // 127.0.0.2 with the same ports, closed: must not stand for the live line below it.
      "   2: 0200007F:9C40 0100007F:2810 06 00000000:00000000 03:00000000 00000000     0  "
      "0 0 3 0\n"
      "   3: 0100007F:9C40 0100007F:2810 01 00000000:00000000 00:00000000 00000000  1002  "
      "0 333 1 0 20 4 30 10 -1\n"
      "   4: 0100007F:9C41 0100007F:2810 06 00000000:00000000 03:00000000 00000000     0  "
      "0 0 3 0\n"
      "   5: 0100007F:9C43 0100007F:2810 04 00000000:00010000 01:00000010 00000000  1003  "
      "0 0 2 0\n"
      "   6: 0100007F:9C44 0100007F:2810 04 00000000:00010000 01:00000010 00000000 65534  "
      "0 0 2 0\n"
      // The same pair twice: the live line wins over the ownerless one before it.
      "   7: 0100007F:9C45 0100007F:2810 06 00000000:00000000 03:00000000 00000000     0  "
      "0 0 3 0\n"
      "   8: 0100007F:9C45 0100007F:2810 01 00000000:00000000 00:00000000 00000000  1005  "
      "0 555 1 0 20 4 30 10 -1\n";
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C40), Loop(0x2810)), PeerOwner::Of(1002));
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, V4("127.0.0.2", 0x9C40), Loop(0x2810)),
            PeerOwner::GoneAway());
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C40), V4("127.0.0.2", 0x2810)),
            PeerOwner::GoneAway());  // no such pair
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C41), Loop(0x2810)),
            PeerOwner::GoneAway());  // TIME-WAIT
  // Closed but still delivering: the maker, unless the kernel shows nobody.
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C43), Loop(0x2810)), PeerOwner::Of(1003));
  // The overflow user is nobody where a user could be unmapped, and a real user where every
  // user is mapped (the first user namespace).
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C44), Loop(0x2810)),
            EveryUidMapped() ? PeerOwner::Of(65534) : PeerOwner::GoneAway());
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C45), Loop(0x2810)), PeerOwner::Of(1005));
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, Loop(0x9C42), Loop(0x2810)), PeerOwner::GoneAway());
  EXPECT_EQ(pf::PeerOwnerFromProcTable("", Loop(0x9C40), Loop(0x2810)), PeerOwner{});
}

TEST(PeerOwner, TheIPv6TableIsReadInTheKernelsWordOrder) {
  // ::1 is shown as four 32-bit words in the machine's order; a live IPv6 peer read with the
  // wrong order would not be found, and so be taken for gone.
  const uint32_t one = htonl(1);
  char word[9];
  std::snprintf(word, sizeof word, "%08X", one);
  const std::string loop6 = std::string("000000000000000000000000") + word;
  const std::string table =
      "  sl  local_address                         remote_address                        st "
      "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: " +
      loop6 + ":9C40 " + loop6 +
      ":2810 01 00000000:00000000 00:00000000 00000000  "
      "1001        0 444 1 0 20 4 30 10 -1\n";
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, V6("::1", 0x9C40), V6("::1", 0x2810)),
            PeerOwner::Of(1001));
  EXPECT_EQ(pf::PeerOwnerFromProcTable(table, V6("::2", 0x9C40), V6("::1", 0x2810)),
            PeerOwner::GoneAway());
}

// sock_diag's "no such socket" is what a kernel without a TCP handler answers to every
// request; the answers are injected here, the /proc table and the connection are real.
std::string NoSuchSocket(std::string_view request) {
  struct {
    nlmsghdr header;
    nlmsgerr error;
  } answer{};
  answer.header.nlmsg_len = sizeof answer;
  answer.header.nlmsg_type = NLMSG_ERROR;
  answer.error.error = -ENOENT;
  std::memcpy(&answer.error.msg, request.data(), sizeof answer.error.msg);
  return std::string(reinterpret_cast<const char*>(&answer), sizeof answer);
}

std::string Found(uid_t uid, unsigned inode) {
  struct {
    nlmsghdr header;
    inet_diag_msg body;
  } answer{};
  answer.header.nlmsg_len = sizeof answer;
  answer.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  answer.body.idiag_uid = uid;
  answer.body.idiag_inode = inode;
  return std::string(reinterpret_cast<const char*>(&answer), sizeof answer);
}

uint16_t AskedSourcePort(std::string_view request) {
  inet_diag_req_v2 body;
  std::memcpy(&body, request.data() + NLMSG_HDRLEN, sizeof body);
  return ntohs(body.id.idiag_sport);
}

TEST(PeerOwner, NoSuchSocketIsBelievedOnlyWhereTheKernelFindsThisEnd) {
  Loopback server;
  Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  Fd accepted(server.Connect(client.fd));
  ASSERT_GE(accepted.fd, 0);
  const int clientPort = Port(client.fd);
  // No TCP handler: every lookup says "no such socket", and the live peer is found in /proc.
  int asked = 0;
  EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd,
                                  [&](std::string_view request) {
                                    ++asked;
                                    return NoSuchSocket(request);
                                  }),
            PeerOwner::Of(geteuid()));
  EXPECT_EQ(asked, 2);
  // A handler that finds this side's end but not the peer: the peer is gone.
  EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd,
                                  [&](std::string_view request) {
                                    return AskedSourcePort(request) == clientPort
                                               ? NoSuchSocket(request)
                                               : Found(geteuid(), 1);
                                  }),
            PeerOwner::GoneAway());
  // An answer that cannot be read, or none: /proc again.
  EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd, [](std::string_view) { return std::string(); }),
            PeerOwner::Of(geteuid()));
  EXPECT_EQ(pf::LoopbackPeerOwner(
                accepted.fd,
                [](std::string_view request) { return NoSuchSocket(request).substr(0, 10); }),
            PeerOwner::Of(geteuid()));
  // The peer found at once: no second question.
  asked = 0;
  EXPECT_EQ(pf::LoopbackPeerOwner(accepted.fd,
                                  [&](std::string_view) {
                                    ++asked;
                                    return Found(1234, 7);
                                  }),
            PeerOwner::Of(1234));
  EXPECT_EQ(asked, 1);
}

}  // namespace
