#include "transfer/SaveTarget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <string>

#include "prefs/Pref.h"
#include "transfer/PartialMark.h"

namespace {

using transfer::DecideSaveTarget;
using transfer::DownloadErrorCode;
using Step = transfer::SaveTarget::Step;

constexpr const char* kUrl = "http://127.0.0.1/f.bin";

// The name asked for and a folder beside the download folder, for links to point into.
struct Folders {
  QTemporaryDir dir;
  pf::FolderItem dl = pf::FolderItem(dir.path().toStdString()).Child("dl");
  pf::FolderItem outside = pf::FolderItem(dir.path().toStdString()).Child("outside");
  pf::FolderItem Entry() const { return dl.Child("f.bin"); }
};

void Write(const pf::FolderItem& file, const std::string& bytes) {
  std::ofstream(file.NativePath()) << bytes;
}

void Link(const pf::FolderItem& target, const pf::FolderItem& link) {
  ASSERT_EQ(::symlink(target.NativePath().c_str(), link.NativePath().c_str()), 0);
}

// Every kind of entry in the way under every policy. A link, dangling or not, and a folder
// are never written through or replaced: 1 refuses the taken name, 0 and 3 number beside it,
// the others refuse it with code 4.
TEST(SaveTarget, EntryInTheWayUnderEveryPolicy) {
  struct Outcome {
    Step step;
    const char* name;
    DownloadErrorCode refusal = DownloadErrorCode::NoFile;
  };
  const Outcome create{Step::Create, "f.bin"}, numbered{Step::Create, "f1.bin"},
      go{Step::Continue, "f.bin"}, over{Step::Overwrite, "f.bin"}, noFile{Step::Refuse, "f.bin"},
      taken{Step::Refuse, "f.bin", DownloadErrorCode::SameFile};
  struct Case {
    const char* name;
    std::function<void(const Folders&)> prepare;
    Outcome policy[4];
  } cases[] = {
      {"nothing", [](const Folders&) {}, {create, create, create, create}},
      {"empty file", [](const Folders& f) { Write(f.Entry(), ""); }, {go, taken, over, numbered}},
      {"someone else's file",
       [](const Folders& f) { Write(f.Entry(), "old"); },
       {numbered, taken, over, numbered}},
      {"this URL's partial file",
       [](const Folders& f) {
         Write(f.Entry(), "part");
         ASSERT_TRUE(transfer::PartialMark::Set(f.Entry(), kUrl));
       },
       {go, go, over, go}},
      {"link to a file",
       [](const Folders& f) {
         Write(f.outside.Child("victim"), "keep");
         Link(f.outside.Child("victim"), f.Entry());
       },
       {numbered, taken, noFile, numbered}},
      {"dangling link",
       [](const Folders& f) { Link(f.outside.Child("new"), f.Entry()); },
       {numbered, taken, noFile, numbered}},
      {"link to a folder",
       [](const Folders& f) { Link(f.outside, f.Entry()); },
       {numbered, taken, noFile, numbered}},
      {"folder",
       [](const Folders& f) { ASSERT_TRUE(f.Entry().CreateAsFolder()); },
       {numbered, taken, noFile, numbered}},
  };
  for (const Case& c : cases) {
    for (int policy = 0; policy < 4; ++policy) {
      SCOPED_TRACE(std::string(c.name) + ", policy " + std::to_string(policy));
      Folders f;
      ASSERT_TRUE(f.dl.CreateAsFolder() && f.outside.CreateAsFolder());
      c.prepare(f);
      const transfer::SaveTarget t = DecideSaveTarget(f.dl, "f.bin", policy, kUrl);
      const Outcome& want = c.policy[policy];
      EXPECT_EQ(t.step, want.step);
      EXPECT_EQ(t.name, want.name);
      if (want.step == Step::Refuse) {
        EXPECT_EQ(t.refusal, want.refusal);
      }
    }
  }
}

// The owner's own partial file goes on under any policy; one under a numbered name too; any
// policy beyond 3 overwrites as 2 does; no name, no file.
TEST(SaveTarget, OwnFilesAndOtherPolicies) {
  Folders f;
  ASSERT_TRUE(f.dl.CreateAsFolder());
  Write(f.Entry(), "old");
  EXPECT_EQ(DecideSaveTarget(f.dl, "f.bin", 2, kUrl, true).step, Step::Continue);
  EXPECT_EQ(DecideSaveTarget(f.dl, "f.bin", 7, kUrl).step, Step::Overwrite);
  Write(f.dl.Child("f1.bin"), "part");
  ASSERT_TRUE(transfer::PartialMark::Set(f.dl.Child("f1.bin"), kUrl));
  const transfer::SaveTarget own = DecideSaveTarget(f.dl, "f.bin", 0, kUrl);
  EXPECT_EQ(own.step, Step::Continue);
  EXPECT_EQ(own.name, "f1.bin");
  EXPECT_EQ(DecideSaveTarget(f.dl, "", 0, kUrl).step, Step::Refuse);
  // Under policy 0 a stranger's file as long as the server's is the one already fetched.
  const transfer::SaveTarget same = DecideSaveTarget(f.dl, "f.bin", 0, kUrl, false, 3);
  EXPECT_EQ(same.step, Step::Refuse);
  EXPECT_EQ(same.refusal, DownloadErrorCode::SameFile);
  EXPECT_EQ(DecideSaveTarget(f.dl, "f.bin", 0, kUrl, false, 4).name, "f1.bin");
}

// A forced name stays one entry of the folder; a URL's name comes from its path and query,
// never from its fragment.
TEST(SaveTarget, RequestedNames) {
  const prefa saved = myglobal::Pref;
  myglobal::Pref.GuessFileName = 1;
  EXPECT_EQ(transfer::RequestedName("../../x_save", "/a/b.bin"), ".. .. x_save");
  EXPECT_EQ(transfer::RequestedName("", "/d/small.bin?x=1&y=a%20b"), "small.bin");
  EXPECT_EQ(transfer::RequestedName("", "/d/small.bin#frag"), "small.bin");
  EXPECT_EQ(transfer::RequestedName("", "/d/small.bin#a/b"), "small.bin");
  EXPECT_EQ(transfer::RequestedName("", "/d/dl.php?file=abc.zip"), "abc.zip");
  EXPECT_EQ(transfer::RequestedName("", "/d/"), "index.html");
  EXPECT_EQ(transfer::RequestedName("", "/d/.."), "");
  // Where a redirect led, the name is the server's: no hidden file. The user's URL and a
  // forced name keep their dots.
  EXPECT_EQ(transfer::RequestedName("", "/d/.profile"), ".profile");
  EXPECT_EQ(transfer::RequestedName("", "/d/.profile", true), "_profile");
  EXPECT_EQ(transfer::RequestedName("", "/d/..x.tar", true), "__x.tar");
  EXPECT_EQ(transfer::RequestedName(".keep", "/d/.profile", true), ".keep");
  myglobal::Pref.GuessFileName = 0;
  EXPECT_EQ(transfer::RequestedName("", "/d/small.bin?x=1#frag"), "small.bin?x=1");
  myglobal::Pref = saved;
}

}  // namespace
