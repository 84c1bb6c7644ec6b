#pragma once

#include <sys/types.h>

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

// Asks sock_diag for the socket whose own address is the peer's, else searches /proc/net/tcp
// or tcp6 by the peer's port.
PeerOwner LoopbackPeerOwner(int descriptor);

// The /proc road alone, on the text of /proc/net/tcp or tcp6: the line whose local port is
// `peerPort` and whose remote port is `localPort`. No such line: Gone; no table: Unknown.
PeerOwner PeerOwnerFromProcTable(std::string_view table, int peerPort, int localPort);

}  // namespace pf
