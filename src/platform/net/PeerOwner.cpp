#include "platform/net/PeerOwner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace pf {
namespace {

// One end of a connection, the address as the kernel's diagnosis wants it.
struct End {
  int family = 0;
  uint32_t address[4] = {};
  uint16_t portNet = 0;  // network order
  int Port() const { return ntohs(portNet); }
};

bool ToEnd(const sockaddr_storage& s, End& e) {
  if (s.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(s);
    e.family = AF_INET;
    e.address[0] = a.sin_addr.s_addr;
    e.portNet = a.sin_port;
    return true;
  }
  if (s.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(s);
    e.portNet = a.sin6_port;
    if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
      e.family = AF_INET;
      std::memcpy(&e.address[0], a.sin6_addr.s6_addr + 12, 4);
    } else {
      e.family = AF_INET6;
      std::memcpy(e.address, a.sin6_addr.s6_addr, 16);
    }
    return true;
  }
  return false;
}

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

// A socket with an inode is held by its maker. Without one it is closed: TIME-WAIT entries
// show user 0, and closed sockets still delivering show their maker on kernels that keep it,
// root (0, or the overflow user where root is not mapped) on older ones.
PeerOwner Classify(uid_t uid, unsigned long inode) {
  if (inode == 0 && (uid == 0 || uid == OverflowUid())) return PeerOwner::GoneAway();
  return PeerOwner::Of(uid);
}

// Exact lookup of the peer's socket: its own end is `peer`, its remote end `local`.
PeerOwner AskSockDiag(const End& peer, const End& local) {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return {};
  struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST;
  request.body.sdiag_family = static_cast<uint8_t>(peer.family);
  request.body.sdiag_protocol = IPPROTO_TCP;
  request.body.idiag_states = ~0u;
  request.body.id.idiag_sport = peer.portNet;
  request.body.id.idiag_dport = local.portNet;
  std::memcpy(request.body.id.idiag_src, peer.address, sizeof peer.address);
  std::memcpy(request.body.id.idiag_dst, local.address, sizeof local.address);
  request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  PeerOwner result;
  if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) == static_cast<ssize_t>(sizeof request)) {
    alignas(nlmsghdr) char answer[8192];
    const ssize_t n = ::recv(fd, answer, sizeof answer, 0);
    const auto* h = reinterpret_cast<const nlmsghdr*>(answer);
    if (n >= static_cast<ssize_t>(sizeof(nlmsghdr)) && NLMSG_OK(h, static_cast<size_t>(n))) {
      if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
          h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
        result = Classify(m->idiag_uid, m->idiag_inode);
      } else if (h->nlmsg_type == NLMSG_ERROR && h->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
        // No such socket at all: the peer is long gone.
        const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
        if (e->error == -ENOENT) result = PeerOwner::GoneAway();
      }
    }
  }
  ::close(fd);
  return result;
}

int HexPort(const std::string& endpoint) {
  const size_t colon = endpoint.rfind(':');
  if (colon == std::string::npos) return -1;
  try {
    return static_cast<int>(std::stoul(endpoint.substr(colon + 1), nullptr, 16));
  } catch (...) {
    return -1;
  }
}

}  // namespace

PeerOwner PeerOwnerFromProcTable(std::string_view table, int peerPort, int localPort) {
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
    if (HexPort(own) == peerPort && HexPort(remote) == localPort) return Classify(uid, inode);
  }
  return PeerOwner::GoneAway();
}

PeerOwner LoopbackPeerOwner(int descriptor) {
  sockaddr_storage peerAddress{}, localAddress{};
  socklen_t peerLength = sizeof peerAddress, localLength = sizeof localAddress;
  if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&peerAddress), &peerLength) != 0 ||
      ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&localAddress), &localLength) != 0)
    return {};
  End peer, local;
  if (!ToEnd(peerAddress, peer) || !ToEnd(localAddress, local) || peer.family != local.family ||
      !IsLoopback(peer))
    return {};
  const PeerOwner asked = AskSockDiag(peer, local);
  if (asked.kind != PeerOwner::Kind::Unknown) return asked;
  return PeerOwnerFromProcTable(
      ReadAll(peer.family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6"), peer.Port(),
      local.Port());
}

}  // namespace pf
