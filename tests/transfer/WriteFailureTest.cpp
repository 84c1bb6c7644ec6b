#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "prefs/Pref.h"
#include "support/FileSizeLimit.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "support/SingleTransfer.h"
#include "support/TransferEvents.h"

// Files that cannot be written, and handlers that reset, restart or delete a socket from inside
// its read loop.

namespace {

using test::End;
using test::FileSizeLimit;
using test::ReadFile;
using test::Reply;
using test::Script;
using test::ScriptedHttpServer;

std::string Chunked(const std::string& data, std::size_t chunk) {
  std::string out = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[16];
  for (std::size_t i = 0; i < data.size(); i += chunk) {
    const std::string piece = data.substr(i, chunk);
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    out += size + piece + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// A segment is complete only once its bytes are in its file: a write, flush or close that
// fails ends it with 4, and the file stays for the resume.
TEST(WriteFailures, SegmentWhoseFileCannotBeWrittenFailsAndKeepsItsFile) {
  const std::string answer =
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 101-200/500\r\nContent-Length: 100"
      "\r\n\r\n" +
      std::string(100, 's');
  for (const double buffer : {1048576.0, 16.0}) {
    SCOPED_TRACE(buffer);
    myglobal::Pref = prefa{};
    ScriptedHttpServer server;
    server.Add(Script::Answer(answer));
    server.Add(Script::Answer(answer));
    QTemporaryDir dir;
    SpeedDownloadSocket s;
    s.MP_Initialize();
    s.ID = 1;
    s.StartFileSize = 101;
    s.SegmentSize = 100;
    s.TrueFileName = s.SaveFileName = "f.bin";
    s.FileBufferSize = buffer;
    test::TransferEvents ev;
    ev.Bind(s);
    FileSizeLimit limit(40);
    s.MP_DownloadStart(server.Url("/f.bin"), pf::FolderItem(dir.path().toStdString()), "", 0, "",
                       "segment1");
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    limit.Lift();
    EXPECT_EQ(ev.errors, std::vector<int>{4}) << testing::PrintToString(ev.log);
    EXPECT_EQ(ev.completions, 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("~f.bin/segment1")));
  }
}

// The single transfer is done only once its file holds the body, however the body ends.
TEST(WriteFailures, SingleTransferWhoseFileCannotBeWrittenFails) {
  const std::string body(200 * 1024, 'b');
  const std::string answers[] = {
      "HTTP/1.0 200 OK\r\n\r\n" + body,  // ended by the close
      "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
      Chunked(body, 4096)};
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer.substr(0, 40));
    ScriptedHttpServer server;
    server.Add(Script::Answer(answer));
    QTemporaryDir dir;
    DownloadSocket s;
    test::TransferEvents ev;
    ev.Bind(s);
    FileSizeLimit limit(100 * 1024);
    s.MP_DownloadStart(server.Url("/f.bin"), pf::FolderItem(dir.path().toStdString()), "", 0, "");
    ASSERT_TRUE(test::RunUntil([&] { return ev.Ended(); }));
    limit.Lift();
    EXPECT_EQ(ev.errors, std::vector<int>{4}) << testing::PrintToString(ev.log);
    EXPECT_EQ(ev.completions, 0);
  }
}

// A write fails inside a chunked body (the buffer reaches the file at 256 KiB, past the
// limit) and the owner deletes the socket, or starts it again on another answer, from
// inside DownloadError; or it deletes the socket from inside a progress report. Nothing of
// the old answer may be parsed after that, nor written into the new one. The same with bodies
// of known length, which go from the connection to the file without the socket's buffer.
std::string Framed(const std::string& data, bool chunked) {
  return chunked ? Chunked(data, 16)
                 : "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(data.size()) +
                       "\r\n\r\n" + data;
}

TEST(WriteFailures, HandlersMayDeleteOrRestartTheSocketInsideABody) {
  for (const bool chunked : {true, false})
    for (const std::string what : {"delete on error", "restart on error", "delete on progress"}) {
      SCOPED_TRACE(what + (chunked ? " chunked" : " with length"));
      const std::string old = Framed(std::string(400000, 'y'), chunked);
      const std::string fresh = Framed(std::string(16, 'z'), chunked);
      ScriptedHttpServer server;
      if (what == "delete on progress") {
        // Slow enough for a progress report to come due inside the body.
        server.Add({.replies = {Reply::Chunks(old, {60000, 60000, 60000, 60000, 60000}, 120)}});
      } else {
        server.Add(Script::Answer(old));
      }
      server.Add(Script::Answer(fresh));
      QTemporaryDir dir;
      const pf::FolderItem folder(dir.path().toStdString());
      auto* s = new DownloadSocket;
      s->FileBufferSize = 1;
      s->TimeOut = 3000;
      std::vector<std::string> events;
      bool done = false;
      FileSizeLimit limit(what == "delete on progress" ? RLIM_INFINITY : 100 * 1024);
      const std::string url = server.Url("/f.bin");
      s->DownloadError = [&](DownloadSocket& sock, int code, const std::string&, const std::string&,
                             const std::string&) {
        events.push_back("DownloadError " + std::to_string(code));
        if (what == "restart on error" && code == 4) {
          limit.Lift();
          sock.SameFileName = 2;  // the part on disk is overwritten
          sock.MP_DownloadStart(url, folder, "", 0, "");
          return;
        }
        done = true;
        if (what == "delete on error") delete std::exchange(s, nullptr);
      };
      s->I_FileSize = [&](DownloadSocket&, double, double) {
        if (what != "delete on progress") return;
        events.push_back("I_FileSize");
        done = true;
        delete std::exchange(s, nullptr);
      };
      s->DownloadComplete = [&](DownloadSocket&, double, bool) { events.push_back("Complete"); };
      s->Error = [&](pf::TCPSocket&) { done = true; };
      s->MP_DownloadStart(url, folder, "", 0, "");
      ASSERT_TRUE(test::RunUntil([&] { return done; }, 8000)) << testing::PrintToString(events);
      test::RunFor(50);
      limit.Lift();
      if (what == "restart on error") {
        EXPECT_EQ(events, (std::vector<std::string>{"DownloadError 4", "Complete"}));
        const std::string saved = ReadFile(dir.filePath("f.bin").toStdString());
        EXPECT_TRUE(saved == std::string(16, 'z')) << saved.size() << " bytes";
      } else {
        EXPECT_EQ(s, nullptr);
      }
      delete s;
    }
}

}  // namespace
