#pragma once

// Records the events of a transfer socket (probe, single transfer or segment) in order, one
// line each, for tests that link the transfer library.
//
//   test::TransferEvents ev;
//   ev.Bind(socket);
//   socket.MP_DownloadStart(...);
//   ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
//   EXPECT_EQ(ev.log, (std::vector<std::string>{"Connected", "I_DownloadStart", ...}));
//
// Lines: "Connected", "I_DownloadStart", "I_FileSize" (a run of them is one line),
// "DownloadInfo", "Soce", "Complete", "Error", "DownloadError <code>".

#include <optional>
#include <string>
#include <vector>

#include "transfer/DownloadSocket.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

namespace test {

struct TransferEvents {
  std::vector<std::string> log;
  std::vector<int> errors;  // DownloadError codes
  std::vector<std::string> reasons;
  double resumeFrom = -1;   // of the last I_DownloadStart
  double infoSize = 0;      // of the last DownloadInfo
  std::string page;         // of the last Soce
  double lastSaved = -1;    // of the last I_FileSize
  int fileSizeReports = 0;  // every I_FileSize
  int completions = 0;
  int idle = 0;  // the base Error event

  // Any end: DownloadError, or the base Error that says the socket is idle again (also when a
  // test's own handler writes the line).
  bool Ended() const {
    const bool lastEnds =
        !log.empty() && (log.back() == "Error" || log.back().rfind("DownloadError", 0) == 0);
    return lastEnds || idle > 0 || !errors.empty();
  }
  // -1 when nothing failed, else the last DownloadError code.
  int Code() const { return errors.empty() ? -1 : errors.back(); }

  void Bind(SpeedDownloadSocket& s) {
    BindBase(s);
    s.I_DownloadStart = [this](SpeedDownloadSocket&, double, double resume, const std::string&,
                               const pf::FolderItem&) { Started(resume); };
    s.I_FileSize = [this](SpeedDownloadSocket&, double, double saved) { FileSize(saved); };
    s.DownloadComplete = [this](SpeedDownloadSocket&, double) { Completed(); };
    s.DownloadError = [this](SpeedDownloadSocket&, int code, const std::string&, const std::string&,
                             const std::string& reason) { Failed(code, reason); };
  }

  void Bind(DownloadSocket& s) {
    BindBase(s);
    s.I_DownloadStart = [this](DownloadSocket&, double, double resume, const std::string&) {
      Started(resume);
    };
    s.I_FileSize = [this](DownloadSocket&, double, double saved) { FileSize(saved); };
    s.DownloadComplete = [this](DownloadSocket&, double, bool) { Completed(); };
    s.DownloadError = [this](DownloadSocket&, int code, const std::string&, const std::string&,
                             const std::string& reason) { Failed(code, reason); };
  }

  void Bind(InfoDownloadSocket& s) {
    BindBase(s);
    s.DownloadInfo = [this](InfoDownloadSocket&, double size, const std::string&, int,
                            const std::string&, const std::string&,
                            const std::optional<pf::Date>&) {
      infoSize = size;
      log.push_back("DownloadInfo");
    };
    s.Soce = [this](InfoDownloadSocket&, const std::string& p) {
      page = p;
      log.push_back("Soce");
    };
    s.DownloadError = [this](InfoDownloadSocket&, int code, const std::string&, const std::string&,
                             const std::string&,
                             const std::string& reason) { Failed(code, reason); };
  }

 private:
  void BindBase(pf::TCPSocket& s) {
    s.Connected = [this](pf::TCPSocket&) { log.push_back("Connected"); };
    s.Error = [this](pf::TCPSocket&) {
      ++idle;
      log.push_back("Error");
    };
  }
  void Started(double resume) {
    resumeFrom = resume;
    log.push_back("I_DownloadStart");
  }
  void FileSize(double saved) {
    lastSaved = saved;
    ++fileSizeReports;
    if (log.empty() || log.back() != "I_FileSize") log.push_back("I_FileSize");
  }
  void Completed() {
    ++completions;
    log.push_back("Complete");
  }
  void Failed(int code, const std::string& reason) {
    errors.push_back(code);
    reasons.push_back(reason);
    log.push_back("DownloadError " + std::to_string(code));
  }
};

}  // namespace test
