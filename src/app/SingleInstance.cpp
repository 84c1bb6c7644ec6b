#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <cstdlib>

namespace {
void PutLength(std::string& out, uint32_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the process at the other end of a connected local socket runs as this user (for
// a client, the server's user when it began to listen).
bool PeerIsUs(qintptr descriptor) {
  ucred cred = {};
  socklen_t length = sizeof cred;
  if (descriptor < 0 ||
      getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
    return false;
  return cred.uid == geteuid();
}
}  // namespace

SingleInstance::SingleInstance(std::string name)
    : name_(name.empty() ? DefaultName() : std::move(name)) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::DefaultName() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/quorvin.sock";
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorvin-" +
         std::to_string(static_cast<unsigned>(geteuid())) + "/quorvin.sock";
}

bool SingleInstance::IsPrivateFolder(const std::string& folder, bool create) {
  // The umask may have left the owner short of search or write rights.
  if (create && mkdir(folder.c_str(), 0700) == 0) chmod(folder.c_str(), 0700);
  struct stat st = {};
  if (lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

std::string SingleInstance::Encode(const std::vector<Message>& messages) {
  std::string out;
  for (const Message& m : messages) {
    out += m.kind;
    PutLength(out, static_cast<uint32_t>(m.data.size()));
    out += m.data;
  }
  return out;
}

bool SingleInstance::Decode(const std::string& bytes, std::vector<Message>& out) {
  out.clear();
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.size() - i < 5) return false;
    const char kind = bytes[i];
    if (kind != 'U' && kind != 'D') return false;
    uint32_t n = 0;
    for (int k = 1; k <= 4; ++k) n = (n << 8) | static_cast<unsigned char>(bytes[i + k]);
    i += 5;
    if (n > bytes.size() - i) return false;
    out.push_back({kind, bytes.substr(i, n)});
    i += n;
  }
  return true;
}

bool SingleInstance::HandOver(const std::vector<Message>& messages, int timeoutMs) const {
  if (!IsPrivateFolder(FolderOf(name_))) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name_));
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsUs(socket.socketDescriptor())) {
    socket.abort();
    return false;
  }
  const std::string bytes = Encode(messages);
  socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::Listen() {
  if (!IsPrivateFolder(FolderOf(name_), true)) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(name_);
  if (!server_->listen(name)) {
    // A socket left behind by an instance that died: nobody answers it, so it can go.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) return false;
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      if (!PeerIsUs(s->socketDescriptor())) {
        s->abort();
        s->deleteLater();
        continue;
      }
      auto buffer = std::make_shared<std::string>();
      QObject::connect(s, &QLocalSocket::readyRead, s, [s, buffer] {
        const QByteArray chunk = s->readAll();
        if (buffer->size() + static_cast<size_t>(chunk.size()) > kMaxMessage) {
          buffer->clear();
          s->abort();
          return;
        }
        buffer->append(chunk.constData(), static_cast<size_t>(chunk.size()));
      });
      QObject::connect(s, &QLocalSocket::disconnected, s, [this, s, buffer] {
        std::vector<Message> messages;
        if (!buffer->empty() && Decode(*buffer, messages)) {
          for (const Message& m : messages)
            if (Received) Received(m);
        }
        s->deleteLater();
      });
    }
  });
  return true;
}
