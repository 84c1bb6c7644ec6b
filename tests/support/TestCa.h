#pragma once

// Certificates made at test time with the openssl tool, once per test binary.
//
//   const test::TestCa& ca = test::TestCa::Get();
//   ScriptedHttpServer server({.tls = true, .certFile = ca.ServerCert(), .keyFile =
//   ca.ServerKey()}); pf::TCPSocket::AddTrustedCaFile(ca.CaCert());   // or socket.CaFile =
//   ca.CaCert()
//
// ServerCert: signed by the CA, valid for localhost, 127.0.0.1 and ::1.
// WrongHostCert: signed by the CA, valid only for "wrong.invalid".
// LocalhostOnlyCert: signed by the CA, whose only name is "localhost" (an origin reached by
// that name through a proxy at 127.0.0.1). IpOnlyCert: signed by the CA, whose only name is
// 127.0.0.1 (the proxy's address, not such an origin's name).
// SelfSignedCert: for localhost/127.0.0.1 but signed by nobody the client trusts.
// ExpiredCert: as ServerCert, but its validity is over.
// All files are PEM, in a temporary folder removed when the binary exits. Get() fails the test
// (ADD_FAILURE) and returns empty paths when openssl is missing.

#include <memory>
#include <string>

namespace test {

class TestCa {
 public:
  static const TestCa& Get();

  bool Ok() const { return ok_; }
  const std::string& CaCert() const { return caCert_; }
  const std::string& ServerCert() const { return serverCert_; }
  const std::string& ServerKey() const { return serverKey_; }
  const std::string& WrongHostCert() const { return wrongCert_; }
  const std::string& WrongHostKey() const { return wrongKey_; }
  const std::string& LocalhostOnlyCert() const { return localCert_; }
  const std::string& LocalhostOnlyKey() const { return localKey_; }
  const std::string& IpOnlyCert() const { return ipCert_; }
  const std::string& IpOnlyKey() const { return ipKey_; }
  const std::string& SelfSignedCert() const { return selfCert_; }
  const std::string& SelfSignedKey() const { return selfKey_; }
  const std::string& ExpiredCert() const { return expiredCert_; }
  const std::string& ExpiredKey() const { return expiredKey_; }

  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;
  ~TestCa();

 private:
  TestCa();
  struct Dir;
  std::unique_ptr<Dir> dir_;
  bool ok_ = false;
  std::string caCert_, serverCert_, serverKey_, wrongCert_, wrongKey_, selfCert_, selfKey_;
  std::string localCert_, localKey_, ipCert_, ipKey_, expiredCert_, expiredKey_;
};

}  // namespace test
