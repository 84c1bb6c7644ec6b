#include "platform/net/PeerOwner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace pf {

std::optional<TcpEnd> TcpEnd::From(const sockaddr_storage& s) {
  TcpEnd e;
  if (s.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(s);
    e.family = AF_INET;
    e.address[0] = a.sin_addr.s_addr;
    e.port = ntohs(a.sin_port);
    return e;
  }
  if (s.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(s);
    e.port = ntohs(a.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
      e.family = AF_INET;
      std::memcpy(&e.address[0], a.sin6_addr.s6_addr + 12, 4);
    } else {
      e.family = AF_INET6;
      std::memcpy(e.address, a.sin6_addr.s6_addr, 16);
    }
    return e;
  }
  return std::nullopt;
}

namespace {

using End = TcpEnd;

bool IsLoopback(const End& e) {
  if (e.family == AF_INET) return (ntohl(e.address[0]) >> 24) == 127;
  in6_addr a;
  std::memcpy(a.s6_addr, e.address, 16);
  return IN6_IS_ADDR_LOOPBACK(&a);
}

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The user the kernel shows for an owner it cannot map into this user namespace.
uid_t OverflowUid() {
  static const uid_t uid = [] {
    try {
      return static_cast<uid_t>(std::stoul(ReadAll("/proc/sys/kernel/overflowuid")));
    } catch (...) {
      return static_cast<uid_t>(65534);
    }
  }();
  return uid;
}

// True when this user namespace maps every user, as the first one does: the kernel then never
// shows the overflow user for an owner it cannot map, and that user is a real one.
bool EveryUidMapped() {
  static const bool every = [] {
    std::istringstream map(ReadAll("/proc/self/uid_map"));
    unsigned long inside = 0, outside = 0, count = 0;
    return map >> inside >> outside >> count && inside == 0 && outside == 0 &&
           count == 4294967295ul && !(map >> inside);
  }();
  return every;
}

// A socket with an inode is held by its maker. Without one it is closed: TIME-WAIT entries
// show user 0, and closed sockets still delivering show their maker on kernels that keep it,
// root (0, or the overflow user where root is not mapped) on older ones.
PeerOwner Classify(uid_t uid, unsigned long inode) {
  if (inode == 0 && (uid == 0 || (uid == OverflowUid() && !EveryUidMapped())))
    return PeerOwner::GoneAway();
  return PeerOwner::Of(uid);
}

// What sock_diag said of one socket.
struct DiagAnswer {
  enum class Kind { Found, NoSuchSocket, Unknown };
  Kind kind = Kind::Unknown;
  PeerOwner owner;  // with Found
};

// The exact lookup of the socket whose own end is `self` and whose remote end is `remote`.
std::string DiagRequest(const End& self, const End& remote) {
  struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.sdiag_family = static_cast<uint8_t>(self.family);
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = ~0u;
  request.body.id.idiag_sport = htons(self.port);
  request.body.id.idiag_dport = htons(remote.port);
  std::memcpy(request.body.id.idiag_src, self.address, sizeof self.address);
  std::memcpy(request.body.id.idiag_dst, remote.address, sizeof remote.address);
  request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return std::string(reinterpret_cast<const char*>(&request), sizeof request);
}

DiagAnswer ReadDiagAnswer(const std::string& answer) {
  // Copied out, as the reply's bytes need not be aligned for the headers.
  nlmsghdr h;
  if (answer.size() < sizeof h) return {};
  std::memcpy(&h, answer.data(), sizeof h);
  if (h.nlmsg_len < sizeof h || h.nlmsg_len > answer.size()) return {};
  const char* body = answer.data() + NLMSG_HDRLEN;
  if (h.nlmsg_type == SOCK_DIAG_BY_FAMILY && h.nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    inet_diag_msg m;
    std::memcpy(&m, body, sizeof m);
    return {DiagAnswer::Kind::Found, Classify(m.idiag_uid, m.idiag_inode)};
  }
  if (h.nlmsg_type == NLMSG_ERROR && h.nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
    nlmsgerr e;
    std::memcpy(&e, body, sizeof e);
    if (e.error == -ENOENT) return {DiagAnswer::Kind::NoSuchSocket, {}};
  }
  return {};
}

std::string KernelExchange(std::string_view request) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return {};
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::string answer;
  if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(request.size())) {
    answer.resize(8192);
    const ssize_t n = ::recv(fd, answer.data(), answer.size(), 0);
    answer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  ::close(fd);
  return answer;
}

// The peer's own end is `peer`, its remote end `local`.
PeerOwner AskSockDiag(const End& peer, const End& local, const SockDiagExchange& exchange) {
  const DiagAnswer asked = ReadDiagAnswer(exchange(DiagRequest(peer, local)));
  if (asked.kind == DiagAnswer::Kind::Found) return asked.owner;
  if (asked.kind == DiagAnswer::Kind::Unknown) return {};
  // "No such socket" is also the answer where no TCP handler is loaded: believed only when this
  // side's own end, which is surely there, is found.
  if (ReadDiagAnswer(exchange(DiagRequest(local, peer))).kind == DiagAnswer::Kind::Found)
    return PeerOwner::GoneAway();
  return {};
}

// An end as /proc/net/tcp and tcp6 show it: the address as 32-bit words in the machine's order,
// in hex, a colon, the port in hex.
bool SameEnd(std::string_view text, const End& e) {
  const size_t words = e.family == AF_INET ? 1 : 4;
  if (text.size() != words * 8 + 5 || text[words * 8] != ':') return false;
  auto hex = [](std::string_view digits, uint32_t& value) {
    value = 0;
    for (const char c : digits) {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
      if (d < 0) return false;
      value = value << 4 | static_cast<uint32_t>(d);
    }
    return true;
  };
  uint32_t value = 0;
  for (size_t i = 0; i < words; ++i)
    if (!hex(text.substr(i * 8, 8), value) || value != e.address[i]) return false;
  return hex(text.substr(words * 8 + 1), value) && value == e.port;
}

}  // namespace

PeerOwner PeerOwnerFromProcTable(std::string_view table, const TcpEnd& peer, const TcpEnd& local) {
  std::istringstream lines{std::string(table)};
  std::string line;
  if (!std::getline(lines, line)) return {};  // not even the column names
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string slot, own, remote, state, queues, timer, retransmits;
    uid_t uid = 0;
    unsigned long timeout = 0, inode = 0;
    if (!(fields >> slot >> own >> remote >> state >> queues >> timer >> retransmits >> uid >>
          timeout >> inode))
      continue;
    if (!SameEnd(own, peer) || !SameEnd(remote, local)) continue;
    // A live line outweighs an ownerless one of the same pair, wherever it stands.
    const PeerOwner owner = Classify(uid, inode);
    if (owner.kind == PeerOwner::Kind::Owned) return owner;
  }
  return PeerOwner::GoneAway();
}

PeerOwner LoopbackPeerOwner(int descriptor) {
  return LoopbackPeerOwner(descriptor, KernelExchange);
}

PeerOwner LoopbackPeerOwner(int descriptor, const SockDiagExchange& exchange) {
  sockaddr_storage peerAddress{}, localAddress{};
  socklen_t peerLength = sizeof peerAddress, localLength = sizeof localAddress;
  if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peerAddress), &peerLength) != 0 ||
      ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&localAddress), &localLength) != 0)
    return {};
  const std::optional<End> peer = End::From(peerAddress), local = End::From(localAddress);
  if (!peer || !local || peer->family != local->family || !IsLoopback(*peer)) return {};
  const PeerOwner asked = AskSockDiag(*peer, *local, exchange);
  if (asked.kind != PeerOwner::Kind::Unknown) return asked;
  return PeerOwnerFromProcTable(
      ReadAll(peer->family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6"), *peer, *local);
}

}  // namespace pf
