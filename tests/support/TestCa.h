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
// SelfSignedCert: for localhost/127.0.0.1 but signed by nobody the client trusts.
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
  const std::string& SelfSignedCert() const { return selfCert_; }
  const std::string& SelfSignedKey() const { return selfKey_; }

  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;
  ~TestCa();

 private:
  TestCa();
  struct Dir;
  std::unique_ptr<Dir> dir_;
  bool ok_ = false;
  std::string caCert_, serverCert_, serverKey_, wrongCert_, wrongKey_, selfCert_, selfKey_;
};

}  // namespace test
