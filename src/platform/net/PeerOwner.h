#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace pf {

// The user who owns the other end of a TCP connection between two loopback addresses of this
// machine: the kernel is asked through sock_diag for the socket whose own address is the
// peer's, else /proc/net/tcp and tcp6 are searched by the peer's port. Nullopt when the peer
// is not on loopback or has no owner any more: a peer that has already closed its socket
// (orphaned or in TIME-WAIT) is reported with no user, and must not pass for anyone.
std::optional<uid_t> LoopbackPeerOwner(int descriptor);

// The /proc road alone, on the text of /proc/net/tcp or tcp6: the owner of the line whose
// local port is `peerPort` and whose remote port is `localPort`.
std::optional<uid_t> PeerOwnerFromProcTable(std::string_view table, int peerPort, int localPort);

}  // namespace pf
