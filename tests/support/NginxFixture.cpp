/*
 * Runs nginx as a child process in a temporary folder and reads its logs. The constructor creates
 * the folders, writes a configuration for a free port, starts the process and probes it over HTTP
 * until it answers, in up to five tries. Process owns the folder and the child, and the other
 * methods find the document root and the logs under that folder. SentFor depends on the log format
 * that Config writes, so the two must change together.
 */
#include "support/NginxFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace test {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

// A port nothing listens on right now. Another process may take it before nginx does; the
// caller then tries again with a new one.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port is left zero, so bind picks a free one. If bind or getsockname fails, the result is
  // 0.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

// True once a request on the port gets an HTTP answer.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    const char req[] = "HEAD / HTTP/1.0\r\n\r\n";
    if (::send(fd, req, sizeof req - 1, MSG_NOSIGNAL) == sizeof req - 1) {
      pollfd p{fd, POLLIN, 0};
      char buf[5] = {};
      // Any status counts, as only "HTTP/" is compared. The poll gives up after a second on a
      // listener that accepts but stays silent, and MSG_WAITALL gathers the five bytes even if
      // they come in pieces.
      ok = ::poll(&p, 1, 1000) > 0 && ::recv(fd, buf, 5, MSG_WAITALL) == 5 &&
           std::string(buf, 5) == "HTTP/";
    }
  }
  ::close(fd);
  return ok;
}

// "daemon off" keeps nginx the direct child, so QProcess can watch and stop it. The logs and temp
// paths lie under base, so no system folder needs to be writable. One arg() call fills %1 to %6 in
// a single pass, so a "%1" inside a path or the extra configuration is not replaced in turn.
QString Config(const QString& base, const QString& root, int port, const NginxFixture::Options& o) {
  QString locations;
  for (const auto& l : o.locations) {
    locations += QString("    location %1 {").arg(QString::fromStdString(l.prefix));
    // {"/slow/", "200k"} gives "location /slow/ { limit_rate 200k; }", and an empty limit gives an
    // empty block.
    if (!l.limitRate.empty())
      locations += QString(" limit_rate %1;").arg(QString::fromStdString(l.limitRate));
    locations += " }\n";
  }
  return QString(
             "%1"
             "daemon off;\n"
             "worker_processes 1;\n"
             "pid %2/nginx.pid;\n"
             "error_log %2/error.log warn;\n"
             "events { worker_connections 512; }\n"
             "http {\n"
             "  log_format sent '$uri $status $bytes_sent';\n"
             "  access_log %2/access.log sent;\n"
             "  client_body_temp_path %2/tmp/body;\n"
             "  proxy_temp_path %2/tmp/proxy;\n"
             "  fastcgi_temp_path %2/tmp/fastcgi;\n"
             "  uwsgi_temp_path %2/tmp/uwsgi;\n"
             "  scgi_temp_path %2/tmp/scgi;\n"
             "  default_type application/octet-stream;\n"
             "  sendfile on;\n"
             "  keepalive_timeout 30s;\n"
             "  keepalive_requests 10000;\n"
             "  max_ranges 16;\n"
             "  server {\n"
             "    listen 127.0.0.1:%3;\n"
             "    root %4;\n"
             "    location / { }\n"
             "%5"
             "%6\n"
             "  }\n"
             "}\n")
      .arg(::geteuid() == 0 ? "user root;\n" : "", base, QString::number(port), root, locations,
           QString::fromStdString(o.extraServerConfig));
}

}  // namespace

// The destructor body stops nginx before the members are destroyed, so the folder is removed only
// after that.
struct NginxFixture::Process {
  QTemporaryDir dir;
  QProcess nginx;

  ~Process() {
    if (nginx.state() == QProcess::NotRunning) return;
    nginx.terminate();  // SIGTERM: the master stops its workers and exits
    if (!nginx.waitForFinished(30000)) {
      nginx.kill();
      nginx.waitForFinished(2000);
    }
  }
};

NginxFixture::NginxFixture() : NginxFixture(Options{}) {}

NginxFixture::NginxFixture(Options options) : p_(std::make_unique<Process>()) {
  if (!Available() || !p_->dir.isValid()) return;
  const QString base = p_->dir.path();
  QDir(base).mkpath("root");
  // nginx creates tmp/body and its siblings itself, but not their parent.
  QDir(base).mkpath("tmp");
  // Dropping the leading slash makes the path relative to root: "/slow/" becomes root/slow/.
  for (const auto& l : options.locations)
    QDir(base + "/root").mkpath(QString::fromStdString(l.prefix).remove(0, 1));
  for (int attempt = 0; attempt < 5 && !ok_; ++attempt) {
    port_ = FreePort();
    QFile conf(base + "/nginx.conf");
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    conf.write(Config(base, base + "/root", port_, options).toUtf8());
    conf.close();
    p_->nginx.setProcessChannelMode(QProcess::MergedChannels);
    p_->nginx.start(kNginx, {"-p", base, "-c", base + "/nginx.conf", "-e", base + "/error.log"});
    if (!p_->nginx.waitForStarted(60000)) return;
    QDeadlineTimer deadline(60000);
    // Ends early when nginx exits, as it does when its port is taken, and the next try writes a
    // new port.
    while (!deadline.hasExpired() && p_->nginx.state() == QProcess::Running) {
      if (Answers(port_)) {
        ok_ = true;
        break;
      }
      QThread::msleep(20);
    }
    // Running but never answered: it has to end before the same QProcess can be started again.
    if (!ok_ && p_->nginx.state() == QProcess::Running) {
      p_->nginx.kill();
      p_->nginx.waitForFinished(2000);
    }
  }
}

// Defined here because unique_ptr can delete Process only where its type is complete.
NginxFixture::~NginxFixture() = default;

bool NginxFixture::Available() {
  return QFileInfo(kNginx).isExecutable();
}

std::string NginxFixture::DocRoot() const {
  return (p_->dir.path() + "/root").toStdString();
}

std::string NginxFixture::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// A line "/file.bin 206 350" adds one request and 350 bytes. Lines without exactly three fields,
// such as the empty one after the last newline, are skipped, and a log that can't be opened gives
// zeros.
NginxFixture::Sent NginxFixture::SentFor(const std::string& path) const {
  Sent sent;
  QFile f(p_->dir.path() + "/access.log");
  if (!f.open(QIODevice::ReadOnly)) return sent;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 3 || fields[0].toStdString() != path) continue;
    ++sent.requests;
    sent.bytes += fields[2].toLongLong();
  }
  return sent;
}

// Adds the child's own output, stderr merged in. readAll drains it, so a later call returns only
// what came since.
std::string NginxFixture::Log() const {
  QFile f(p_->dir.path() + "/error.log");
  std::string out = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
  return out + p_->nginx.readAll().toStdString();
}

}  // namespace test
