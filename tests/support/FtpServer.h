#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackListener.h"

namespace test {

// A loopback FTP server that logs `user` in with `password` (any other login is refused) and
// serves one file by the commands curl sends (MDTM, SIZE, EPSV, REST, RETR ...), with its data
// connections on a second port. The file may change between runs.
class FtpServer {
 public:
  FtpServer(std::string user, std::string password, std::string file, std::string body);
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  int Port() const { return control_.Port(); }
  // What the last session sent.
  std::string Request() const;
  // Every session's commands, one after the other.
  std::string Requests() const;
  // The file from now on: its bytes and its modification time as MDTM tells it ("": MDTM is
  // refused, as by vsftpd with cmds_denied=MDTM).
  void SetFile(std::string body, std::string modified);
  // The next download is cut after byte `at` of the file, which is then `next`, of the time
  // `modified`.
  void CutOnce(std::size_t at, std::string next, std::string modified);
  // Downloads send `bytes` at a time, `ms` apart (0: all at once).
  void SetPace(std::size_t bytes, int ms);

 private:
  bool Stopped() const;
  // The next command line, without its CR LF; false once the client or the server ends.
  bool ReadLine(int fd, std::string& pending, std::string& line);
  void Session(int fd);
  void Data(int fd);

  const std::string user_, password_, file_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string body_;
  std::string modified_ = "20261201100000";
  std::string outgoing_;
  std::size_t cutAt_ = std::string::npos;
  std::string next_, nextModified_;
  std::size_t paceBytes_ = 0;
  int paceMs_ = 0;
  bool sending_ = false;
  int dataConnections_ = 0;
  bool stop_ = false;
  std::vector<std::string> sessions_;
  LoopbackListener control_;
  LoopbackListener data_;
};

}  // namespace test
