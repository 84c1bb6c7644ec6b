#pragma once

// A single-transfer socket with a download folder of its own, whose events are written down
// as one line each, for tests that link the transfer library.
//
//   test::SingleTransfer t;
//   EXPECT_EQ(t.Run(server.Url("/d/f.bin")),
//             (std::vector<std::string>{"Connected", "Start 10 0 f.bin", "Complete 10", "Error"}));
//   EXPECT_EQ(t.File("f.bin"), "0123456789");
//
// Lines: "Connected", "Start <total> <resume offset> <name>", "Complete <size>[ v]" (v: the
// hash was verified), "DownloadError <code> <name>[ <reason>]", "Error".

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunUntil.h"
#include "transfer/DownloadSocket.h"
#include "transfer/PartialMark.h"

namespace test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The partial file an earlier transfer of `url` left.
inline void WritePartial(const std::string& path, const std::string& bytes,
                         const std::string& url) {
  WriteFile(path, bytes);
  ASSERT_TRUE(transfer::PartialMark::Set(pf::FolderItem(path), url)) << path;
}

struct SingleTransfer {
  DownloadSocket s;
  QTemporaryDir dir;
  std::vector<std::string> events;
  std::string errorUrl;  // of the last DownloadError
  bool ended = false;
  double saved = 0;  // of the last I_FileSize

  SingleTransfer() {
    s.Connected = [this](pf::TCPSocket&) { events.push_back("Connected"); };
    s.I_DownloadStart = [this](DownloadSocket&, double total, double from, const std::string& n) {
      events.push_back("Start " + std::to_string(int64_t(total)) + " " +
                       std::to_string(int64_t(from)) + " " + n);
    };
    s.I_FileSize = [this](DownloadSocket&, double, double sv) { saved = sv; };
    s.DownloadComplete = [this](DownloadSocket&, double size, bool verified) {
      events.push_back("Complete " + std::to_string(int64_t(size)) + (verified ? " v" : ""));
    };
    s.DownloadError = [this](DownloadSocket&, int code, const std::string& name,
                             const std::string& url, const std::string& reason) {
      events.push_back("DownloadError " + std::to_string(code) + " " + name +
                       (reason.empty() ? "" : " " + reason));
      errorUrl = url;
      ended = true;
    };
    s.Error = [this](pf::TCPSocket&) {
      events.push_back("Error");
      ended = true;
    };
  }
  std::string Folder() const { return dir.path().toStdString(); }
  std::string File(const std::string& name) const { return ReadFile(Folder() + "/" + name); }
  // Starts the transfer and waits for its end; nothing may follow the end.
  std::vector<std::string> Run(const std::string& url, const std::string& referer = "") {
    ended = false;
    events.clear();
    s.MP_DownloadStart(url, pf::FolderItem(Folder()), "", 0, referer);
    EXPECT_TRUE(RunUntil([&] { return ended; }, 8000)) << url;
    RunFor(20);
    return events;
  }
};

}  // namespace test
