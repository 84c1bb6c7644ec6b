#include "platform/net/ServerSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QMetaObject>
#include <QObject>
#include <QTcpServer>
#include <algorithm>
#include <vector>

#include "platform/net/TCPSocketImpl.h"

namespace pf {
namespace {

// Hands the raw descriptor of each accepted connection to a callback, so that the connection
// can be adopted by a TCPSocket (which keeps it in a QTcpSocket of its own).
class DescriptorServer : public QTcpServer {
 public:
  std::function<void(qintptr)> accepted;

 protected:
  void incomingConnection(qintptr descriptor) override { accepted(descriptor); }
};

}  // namespace

struct ServerSocket::Impl {
  // A socket that still has a connection or an event to raise.
  static bool Busy(const std::unique_ptr<TCPSocket>& s) {
    const auto& d = *s->d_;
    return s->IsConnected() || d.errorPending || d.connectedPending || d.pumpDepth > 0;
  }

  explicit Impl(ServerSocket& o) : owner(o) {}

  QObject ctx;
  ServerSocket& owner;
  std::unique_ptr<DescriptorServer> server;
  std::vector<std::unique_ptr<TCPSocket>> pool;
  std::vector<std::unique_ptr<TCPSocket>> active;
  std::vector<qintptr> held;  // accepted past the maximum, oldest first (PauseAtMaximum)
  int code = 0;
  bool upkeepQueued = false;
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // Reaping and refilling run on their own turn, never inside a socket's event.
  void ScheduleUpkeep() {
    if (upkeepQueued) return;
    upkeepQueued = true;
    QMetaObject::invokeMethod(
        &ctx, [this] { Upkeep(); }, Qt::QueuedConnection);
  }

  void Upkeep() {
    upkeepQueued = false;
    std::erase_if(active, [](const std::unique_ptr<TCPSocket>& s) { return !Busy(s); });
    if (!Refill()) return;
    const auto token = alive;
    while (!held.empty() && server && !AtMaximum()) {
      const qintptr fd = held.front();
      held.erase(held.begin());
      Serve(fd);
      if (!*token) return;  // a pool handler destroyed the server
    }
    if (server && held.empty() && !AtMaximum()) server->resumeAccepting();
  }

  bool AtMaximum() const {
    return std::count_if(active.begin(), active.end(), Busy) >= owner.MaximumSocketsConnected;
  }

  void CloseHeld() {
    for (qintptr fd : held) ::close(static_cast<int>(fd));
    held.clear();
  }

  bool Refill() {
    const auto token = alive;
    while (server && static_cast<int>(pool.size()) < std::max(1, owner.MinimumSocketsAvailable)) {
      // A socket that could not be made is tried again at the next accept or upkeep.
      std::unique_ptr<TCPSocket> s;
      ServerSocket& o = owner;  // the handler may destroy the server
      net_detail::RaiseGuarded("ServerSocket", "AddSocket", [&] { s = o.Event_AddSocket(); });
      if (!*token) return false;
      if (!s) break;
      pool.push_back(std::move(s));
    }
    return true;
  }

  PeerOwner LookUp(qintptr descriptor) const {
    return owner.LookUpPeers ? LoopbackPeerOwner(static_cast<int>(descriptor)) : PeerOwner{};
  }

  void Accept(qintptr first) {
    // A sender's end tells its owner only while it is open, or just after: every connection
    // waiting now is taken and looked up first, as many as may be served or held.
    std::vector<std::pair<qintptr, PeerOwner>> burst{{first, LookUp(first)}};
    if (owner.LookUpPeers && server) {
      const int listener = static_cast<int>(server->socketDescriptor());
      const int busy = static_cast<int>(std::count_if(active.begin(), active.end(), Busy));
      const int room = owner.MaximumSocketsConnected - busy - static_cast<int>(held.size());
      while (static_cast<int>(burst.size()) < room) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        burst.emplace_back(fd, LookUp(fd));
      }
    }
    const auto token = alive;
    for (size_t i = 0; i < burst.size(); ++i) {
      Admit(burst[i].first, burst[i].second);
      if (!*token) {  // a handler destroyed the server
        for (size_t j = i + 1; j < burst.size(); ++j) ::close(static_cast<int>(burst[j].first));
        return;
      }
    }
  }

  void Admit(qintptr descriptor, const PeerOwner& peer) {
    // Refused connections are closed before anything is read from them.
    bool admitted = false;
    const auto token = alive;
    ServerSocket& o = owner;  // the handler may destroy the server
    net_detail::RaiseGuarded("ServerSocket", "ConnectionRequest", [&] {
      admitted = o.Event_ConnectionRequest(static_cast<int>(descriptor), peer);
    });
    if (!*token || !admitted || !server) {
      ::close(static_cast<int>(descriptor));
      return;
    }
    if (AtMaximum() || !held.empty()) {
      if (!owner.PauseAtMaximum) {
        ::close(static_cast<int>(descriptor));
        return;
      }
      // Qt goes on accepting within this notification; pausing stops the next ones.
      held.push_back(descriptor);
      server->pauseAccepting();
      return;
    }
    Serve(descriptor);
  }

  void Serve(qintptr descriptor) {
    if (pool.empty() && (!Refill() || pool.empty())) {
      ::close(static_cast<int>(descriptor));
      return;
    }
    std::unique_ptr<TCPSocket> s = std::move(pool.back());
    pool.pop_back();
    s->d_->closedHook = [this] { ScheduleUpkeep(); };
    if (!s->d_->Adopt(descriptor)) {
      ::close(static_cast<int>(descriptor));
    } else {
      active.push_back(std::move(s));
    }
    ScheduleUpkeep();
  }

  void RaiseLater(int c) {
    code = c;
    QMetaObject::invokeMethod(
        &ctx,
        [this, c] {
          ServerSocket& o = owner;
          net_detail::RaiseGuarded("ServerSocket", "Error", [&o, c] { o.Event_Error(c); });
        },
        Qt::QueuedConnection);
  }
};

ServerSocket::ServerSocket() : d_(std::make_unique<Impl>(*this)) {}

ServerSocket::~ServerSocket() {
  *d_->alive = false;
  d_->CloseHeld();
  d_->server.reset();
}

void ServerSocket::Listen() {
  StopListening();
  d_->code = 0;
  if (Port < 0 || Port > 65535) return d_->RaiseLater(kSocketInvalidPort);
  QHostAddress address;
  if (!address.setAddress(QString::fromStdString(Address.empty() ? "127.0.0.1" : Address)))
    return d_->RaiseLater(kSocketInvalidState);
  auto server = std::make_unique<DescriptorServer>();
  server->accepted = [this](qintptr fd) { d_->Accept(fd); };
  // A burst waits in the kernel's queue while accepting is paused. Past a short queue the
  // kernel drops the handshakes instead, and each client tries again only after a back-off
  // that doubles from a second to a minute.
  server->setListenBacklogSize(SOMAXCONN);
  if (!server->listen(address, static_cast<quint16>(Port))) {
    return d_->RaiseLater(SocketErrorFromQt(server->serverError()));
  }
  Port = server->serverPort();
  d_->server = std::move(server);
  d_->Refill();
}

void ServerSocket::StopListening() {
  d_->CloseHeld();
  d_->server.reset();
  d_->pool.clear();
}

bool ServerSocket::IsListening() const {
  return d_->server && d_->server->isListening();
}
int ServerSocket::ActiveConnections() const {
  return static_cast<int>(std::count_if(d_->active.begin(), d_->active.end(),
                                        [](const auto& s) { return s->IsConnected(); }));
}
int ServerSocket::SocketsAvailable() const {
  return static_cast<int>(d_->pool.size());
}
int ServerSocket::LastErrorCode() const {
  return d_->code;
}

std::unique_ptr<TCPSocket> ServerSocket::Event_AddSocket() {
  if (AddSocket) return AddSocket(*this);
  return std::make_unique<TCPSocket>();
}

bool ServerSocket::Event_ConnectionRequest(int, const PeerOwner&) {
  return true;
}

void ServerSocket::Event_Error(int code) {
  if (Error) Error(*this, code);
}

}  // namespace pf
