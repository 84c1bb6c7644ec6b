/*
 * Makes a certificate authority and a set of server certificates with the openssl command, in a
 * temporary directory that lives as long as the object. The constructor chains its steps through
 * ok_, so the first failure skips the rest and leaves the paths unset. Get builds one shared
 * instance on first use and hands it to every caller.
 */
#include "support/TestCa.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

#include <gtest/gtest.h>

namespace test {
namespace {

// File names in the arguments are relative to workDir. Merging the channels puts openssl's error
// output into the test failure. A program that cannot be started fails here too.
bool Openssl(const QStringList& args, const QString& workDir) {
  QProcess p;
  p.setWorkingDirectory(workDir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("openssl", args);
  if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": "
                  << p.readAll().toStdString();
    return false;
  }
  return true;
}

bool WriteText(const QString& path, const char* text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(text) >= 0;
}

// -nodes leaves the private keys unencrypted, so they load without a passphrase.
const QStringList kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

}  // namespace

struct TestCa::Dir {
  QTemporaryDir tmp;
};

TestCa::TestCa() : dir_(std::make_unique<Dir>()) {
  const QString d = dir_->tmp.path();
  const auto path = [&](const char* name) { return (d + "/" + name).toStdString(); };
  ok_ = dir_->tmp.isValid() &&
        WriteText(d + "/server.ext",
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1\n") &&
        WriteText(d + "/wrong.ext",
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:wrong.invalid\n") &&
        WriteText(d + "/local.ext",
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=DNS:localhost\n") &&
        WriteText(d + "/ip.ext",
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                  "subjectAltName=IP:127.0.0.1\n") &&
        Openssl(QStringList{"req", "-x509"} + kEcKey +
                    QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "30", "-subj",
                                "/CN=Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                "-addext", "keyUsage=keyCertSign,cRLSign"},
                d);
  // The name becomes the file names, and ext picks one of the .ext files written above. The
  // expired leaf shares server.ext and its subject with the server leaf, so a client's refusal
  // comes down to the dates.
  const struct {
    const char* name;
    const char* subject;
    const char* ext;
    const char* days;  // -1: its validity ended before it began
  } leaves[] = {{"server", "/CN=localhost", "server", "30"},
                {"wrong", "/CN=wrong.invalid", "wrong", "30"},
                {"local", "/CN=localhost", "local", "30"},
                {"ip", "/CN=127.0.0.1", "ip", "30"},
                {"expired", "/CN=localhost", "server", "-1"}};
  // Each leaf takes two runs: "ip" first gets ip.key and ip.csr, then the CA signs the request
  // into ip.pem. The alternative names come from the extension file, not from the request.
  for (const auto& leaf : leaves) {
    const QString n = leaf.name;
    ok_ = ok_ &&
          Openssl(QStringList{"req", "-new"} + kEcKey +
                      QStringList{"-keyout", n + ".key", "-out", n + ".csr", "-subj", leaf.subject},
                  d) &&
          Openssl({"x509", "-req", "-in", n + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                   "-CAcreateserial", "-days", leaf.days, "-extfile", QString(leaf.ext) + ".ext",
                   "-out", n + ".pem"},
                  d);
  }
  // Carries the same names as the server leaf but is signed by its own key, so a client that
  // trusts only ca.pem has no chain for it.
  ok_ = ok_ && Openssl(QStringList{"req", "-x509"} + kEcKey +
                           QStringList{"-keyout", "self.key", "-out", "self.pem", "-days", "30",
                                       "-subj", "/CN=localhost", "-addext",
                                       "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1"},
                       d);
  if (!ok_) return;
  caCert_ = path("ca.pem");
  serverCert_ = path("server.pem");
  serverKey_ = path("server.key");
  wrongCert_ = path("wrong.pem");
  wrongKey_ = path("wrong.key");
  localCert_ = path("local.pem");
  localKey_ = path("local.key");
  ipCert_ = path("ip.pem");
  ipKey_ = path("ip.key");
  expiredCert_ = path("expired.pem");
  expiredKey_ = path("expired.key");
  selfCert_ = path("self.pem");
  selfKey_ = path("self.key");
}

TestCa::~TestCa() = default;

const TestCa& TestCa::Get() {
  // Built once, even with several threads calling, and kept until the program exits. A failed
  // build is not retried; each call reports it, so every test that asks for certificates fails.
  static TestCa ca;
  if (!ca.ok_) ADD_FAILURE() << "test certificates could not be made";
  return ca;
}

}  // namespace test
