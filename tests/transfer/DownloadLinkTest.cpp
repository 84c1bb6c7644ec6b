#include <gtest/gtest.h>

#include <unistd.h>

#include <QTemporaryDir>
#include <functional>
#include <string>

#include "platform/io/BinaryStream.h"
#include "prefs/Pref.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"
#include "transfer/DownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

// A download never writes through a symbolic link that waits in its folder: not into a file
// outside, not into a new file where a dangling link points, not below a linked folder level.

namespace {

using test::Script;
using test::ScriptedHttpServer;

const std::string kBody = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";

std::string Read(const pf::FolderItem& file) {
  auto s = pf::BinaryStream::Open(file);
  return s ? s->ReadAll() : std::string();
}

void Write(const pf::FolderItem& file, const std::string& bytes) {
  auto s = pf::BinaryStream::Create(file);
  ASSERT_TRUE(s && s->Write(bytes) && s->Close());
}

void Link(const pf::FolderItem& target, const pf::FolderItem& link) {
  ASSERT_EQ(symlink(target.NativePath().c_str(), link.NativePath().c_str()), 0);
}

// The download folder "dl" and, beside it, "outside" with a file that must stay as it is.
class DownloadLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    // Each call gets folders of its own, so that table rows do not see each other's links.
    const pf::FolderItem root(dir_.path().toStdString() + "/" + std::to_string(++runs_));
    ASSERT_TRUE(root.CreateAsFolder());
    dl_ = root.Child("dl");
    outside_ = root.Child("outside");
    ASSERT_TRUE(dl_.CreateAsFolder() && outside_.CreateAsFolder());
    Write(Victim(), "precious");
  }
  pf::FolderItem Victim() const { return outside_.Child("victim.txt"); }

  QTemporaryDir dir_;
  int runs_ = 0;
  pf::FolderItem dl_, outside_;
};

TEST_F(DownloadLinkTest, SingleDownloadNeverWritesThroughALink) {
  struct Case {
    const char* name;
    int policy;           // SameFileName
    bool dangling;        // else a link to the victim
    int error;            // expected DownloadError code, 0 for a saved file
    const char* savedAs;  // with error 0
  } cases[] = {
      // A resume answered with 200 used to rewrite the victim; the file goes beside the link.
      {"resume answered with 200", 0, false, 0, "f1"},
      {"refuse", 1, false, 6, ""},
      {"overwrite", 2, false, 4, ""},
      {"number", 3, false, 0, "f1"},
      {"dangling resume", 0, true, 0, "f1"},
      {"dangling refuse", 1, true, 6, ""},
      {"dangling overwrite", 2, true, 4, ""},
      {"dangling number", 3, true, 0, "f1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const pf::FolderItem link = dl_.Child("f");
    Link(c.dangling ? outside_.Child("new.txt") : Victim(), link);
    ScriptedHttpServer server;
    server.Add(Script::Answer(kBody));
    server.Add(Script::Answer(kBody));  // a resume's second request, answered with 200 again
    DownloadSocket s;
    s.SameFileName = c.policy;
    int error = -1;
    bool ended = false;
    s.DownloadError = [&](DownloadSocket&, int code, const std::string&, const std::string&,
                          const std::string&) {
      error = code;
      ended = true;
    };
    s.Error = [&](pf::TCPSocket&) { ended = true; };
    s.MP_DownloadStart(server.Url("/f"), dl_, "", 0, "");
    ASSERT_TRUE(test::RunUntil([&] { return ended; }, 8000));
    EXPECT_EQ(error, c.error ? c.error : -1);
    EXPECT_EQ(Read(Victim()), "precious");
    EXPECT_FALSE(outside_.Child("new.txt").Exists());
    EXPECT_TRUE(link.IsLink());
    if (*c.savedAs) {
      EXPECT_EQ(Read(dl_.Child(c.savedAs)), "hello");
    }
  }
}

TEST_F(DownloadLinkTest, LinkedFolderLevelIsNotEntered) {
  ScriptedHttpServer server;
  server.Add(Script::Answer(kBody));
  // Mode 3 puts the file in a folder named after the host, which here leads outside.
  Link(outside_, dl_.Child("127.0.0.1_" + std::to_string(server.Port())));
  DownloadSocket s;
  s.DirectorySave = 3;
  bool ended = false;
  s.DownloadError = [&](DownloadSocket&, int, const std::string&, const std::string&,
                        const std::string&) { ended = true; };
  s.Error = [&](pf::TCPSocket&) { ended = true; };
  s.MP_DownloadStart(server.Url("/f"), dl_, "", 0, "");
  ASSERT_TRUE(test::RunUntil([&] { return ended; }, 8000));
  EXPECT_FALSE(outside_.Child("f").Exists());
  EXPECT_EQ(Read(dl_.Child("f")), "hello");  // the layout ended at the level reached
}

TEST_F(DownloadLinkTest, SegmentNeverWritesThroughALink) {
  const std::string answer =
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-100/500\r\n"
      "Content-Length: 101\r\n\r\n" +
      std::string(101, 'x');
  struct Case {
    const char* name;
    std::function<void()> prepare;
  } cases[] = {
      {"linked SegmentFolder", [this] { Link(outside_, dl_.Child("~f.bin")); }},
      {"segment file linked to a longer file",
       [this] {
         Write(Victim(), std::string(300, 'p'));
         ASSERT_TRUE(dl_.Child("~f.bin").CreateAsFolder());
         Link(Victim(), dl_.Child("~f.bin").Child("segment0"));
       }},
      {"segment file linked to a shorter file",
       [this] {
         ASSERT_TRUE(dl_.Child("~f.bin").CreateAsFolder());
         Link(Victim(), dl_.Child("~f.bin").Child("segment0"));
       }},
      {"dangling segment file",
       [this] {
         ASSERT_TRUE(dl_.Child("~f.bin").CreateAsFolder());
         Link(outside_.Child("new.txt"), dl_.Child("~f.bin").Child("segment0"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.prepare();
    const std::string before = Read(Victim());
    ScriptedHttpServer server;
    server.Add(Script::Answer(answer));
    server.Add(Script::Answer(answer));
    SpeedDownloadSocket s;
    s.MP_Initialize();
    s.StartFileSize = 1;
    s.SegmentSize = 100;
    s.TrueFileName = s.SaveFileName = "f.bin";
    s.TimeOut = 5000;
    int error = -1;
    bool ended = false;
    s.DownloadError = [&](SpeedDownloadSocket&, int code, const std::string&, const std::string&,
                          const std::string&) {
      error = code;
      ended = true;
    };
    s.Error = [&](pf::TCPSocket&) { ended = true; };
    s.MP_DownloadStart(server.Url("/f.bin"), dl_, "", 0, "", "segment0");
    ASSERT_TRUE(test::RunUntil([&] { return ended; }, 8000));
    // A linked folder is refused; a link at the segment file is unlinked, never followed, and
    // the segment written anew.
    const bool folderLinked = std::string(c.name) == "linked SegmentFolder";
    EXPECT_EQ(error, folderLinked ? 4 : -1);
    if (!folderLinked) {
      EXPECT_FALSE(dl_.Child("~f.bin").Child("segment0").IsLink());
    }
    EXPECT_EQ(Read(Victim()), before);
    EXPECT_FALSE(outside_.Child("segment0").Exists());
    EXPECT_FALSE(outside_.Child("new.txt").Exists());
  }
}

}  // namespace
