#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// What the kernel tells of the other end of a TCP connection between two loopback addresses
// of this machine.
//
// A socket that its program still holds has the user who made it. A closed socket that still
// has bytes or its close to deliver shows its maker on kernels that keep one; where the kernel
// shows no one (user 0, or the overflow user when root is not mapped here) it is Gone, never
// root. Soon after the close only a TIME-WAIT entry is left, and it has no owner: Gone too,
// and no longer told apart from anyone else's.
struct PeerOwner {
  enum class Kind {
    Owned,    // `uid` made it
    Gone,     // closed already, owner unknown
    Unknown,  // not on loopback, or the kernel could not be asked
  };
  Kind kind = Kind::Unknown;
  uid_t uid = 0;  // with Owned

  static PeerOwner Of(uid_t uid) { return {Kind::Owned, uid}; }
  static PeerOwner GoneAway() { return {Kind::Gone, 0}; }
  bool operator==(const PeerOwner&) const = default;
};

// One end of a TCP connection. A v4-mapped IPv6 address is taken as the IPv4 one.
struct TcpEnd {
  int family = 0;            // AF_INET or AF_INET6
  uint32_t address[4] = {};  // the bytes of in_addr / in6_addr, network order
  uint16_t port = 0;         // host order

  static std::optional<TcpEnd> From(const sockaddr_storage& address);
};

// Sends one sock_diag request and answers the kernel's reply (empty when it could not be asked).
using SockDiagExchange = std::function<std::string(std::string_view request)>;

// Asks sock_diag for the socket whose own address is the peer's, else searches /proc/net/tcp
// or tcp6 for the connection's address pair. A "no such socket" from sock_diag is believed only
// when it can find this side's own end, as it answers the same where TCP has no handler.
PeerOwner LoopbackPeerOwner(int descriptor);
PeerOwner LoopbackPeerOwner(int descriptor, const SockDiagExchange& exchange);

// The /proc road alone, on the text of /proc/net/tcp or tcp6: the line whose local end is
// `peer` and whose remote end is `local`. No such line: Gone; no table: Unknown.
PeerOwner PeerOwnerFromProcTable(std::string_view table, const TcpEnd& peer, const TcpEnd& local);

}  // namespace pf
