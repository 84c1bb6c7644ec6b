#include "transfer/PartialMark.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>

namespace {

using transfer::PartialMark::Numbered;

// Taken numbers are passed over (a dangling link counts as taken); the first free one is the
// answer unless the URL's own partial file comes before it.
TEST(PartialMark, NumberedNamesFindTheFirstFreeOrTheUrlsOwnFile) {
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString());
  const std::string url = "http://127.0.0.1/a.zip";
  std::ofstream(folder.Child("a1.zip").NativePath()) << "x";
  ASSERT_EQ(::symlink("/nonexistent", folder.Child("a2.zip").NativePath().c_str()), 0);
  using transfer::PartialMark::NumberedName;
  EXPECT_EQ(NumberedName(folder, "a.zip", url), (Numbered{"a3.zip", false}));
  EXPECT_EQ(NumberedName(folder, "archive.tar.gz", url), (Numbered{"archive.tar1.gz", false}));
  EXPECT_EQ(NumberedName(folder, "README", url), (Numbered{"README1", false}));
  EXPECT_EQ(NumberedName(folder, ".profile", url), (Numbered{"1.profile", false}));
  EXPECT_EQ(NumberedName(folder, "name.", url), (Numbered{"name1.", false}));
  EXPECT_EQ(NumberedName(pf::FolderItem(), "a.zip", url), Numbered{});
  // A name as long as the folder can hold gives room to its number from its stem.
  const std::string longest = std::string(251, 'n') + ".bin";
  std::ofstream(folder.Child(longest).NativePath()) << "x";
  EXPECT_EQ(NumberedName(folder, longest, url), (Numbered{std::string(250, 'n') + "1.bin", false}));
  std::ofstream(folder.Child(std::string(250, 'n') + "1.bin").NativePath()) << "x";
  EXPECT_EQ(NumberedName(folder, longest, url), (Numbered{std::string(250, 'n') + "2.bin", false}));
  std::string wide = "xxx";
  for (int i = 0; i < 84; ++i) wide += "\xE3\x81\x82";  // 255 bytes, no extension
  const std::string cut = NumberedName(folder, wide, url).name;
  EXPECT_LE(cut.size(), 255u);
  EXPECT_TRUE(cut.ends_with("1")) << cut;
  EXPECT_EQ(cut.substr(0, 3), "xxx");
  EXPECT_EQ((cut.size() - 4) % 3, 0u);  // no character cut in two

  std::ofstream(folder.Child("a3.zip").NativePath()) << "part";
  ASSERT_TRUE(transfer::PartialMark::Set(folder.Child("a3.zip"), url));
  EXPECT_EQ(NumberedName(folder, "a.zip", url), (Numbered{"a3.zip", true}));
  EXPECT_EQ(NumberedName(folder, "a.zip", "http://127.0.0.1/other.zip"),
            (Numbered{"a4.zip", false}));
  // A link to the marked file is no file of this URL's.
  ASSERT_EQ(::symlink(folder.Child("a3.zip").NativePath().c_str(),
                      folder.Child("a.zip").NativePath().c_str()),
            0);
  EXPECT_FALSE(transfer::PartialMark::Owns(folder.Child("a.zip"), url));
  EXPECT_FALSE(transfer::PartialMark::Set(folder.Child("a.zip"), url));
}

// The mark holds no credentials, matches the URL with or without them, and goes at the end.
TEST(PartialMark, MarkKeepsNoUserInfo) {
  QTemporaryDir dir;
  const pf::FolderItem file(dir.path().toStdString() + "/f.bin");
  std::ofstream(file.NativePath()) << "part";
  ASSERT_TRUE(transfer::PartialMark::Set(file, "http://user:secret@127.0.0.1/f.bin"));
  EXPECT_EQ(file.ExtendedAttribute(transfer::PartialMark::kAttribute), "http://127.0.0.1/f.bin");
  EXPECT_TRUE(transfer::PartialMark::Owns(file, "http://127.0.0.1/f.bin"));
  EXPECT_TRUE(transfer::PartialMark::Owns(file, "http://user:secret@127.0.0.1/f.bin"));
  EXPECT_FALSE(transfer::PartialMark::Owns(file, "http://127.0.0.1/g.bin"));
  transfer::PartialMark::Clear(file);
  EXPECT_FALSE(transfer::PartialMark::Owns(file, "http://127.0.0.1/f.bin"));
  EXPECT_EQ(file.Comment(), "");  // the comment is another attribute
}

// Where the file system keeps no attributes, what this run made or marked is its own for that
// URL until it is cleared; anything else there is someone else's.
TEST(PartialMark, WithoutAttributesOnlyWhatThisRunMadeIsOwn) {
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString());
  const std::string url = "http://127.0.0.1/a.bin";
  const pf::FolderItem file = folder.Child("a.bin");
  const pf::FolderItem foreign = folder.Child("~b.bin");
  ASSERT_TRUE(foreign.CreateAsFolder());
  std::ofstream(file.NativePath()) << "part";
  pf::FolderItem::RefuseAttributesUnder(folder.NativePath());
  struct Restore {
    ~Restore() { pf::FolderItem::RefuseAttributesUnder(""); }
  } restore;
  using namespace transfer::PartialMark;
  EXPECT_FALSE(Owns(file, url));
  EXPECT_FALSE(Set(file, url));  // no mark is kept, but the run knows the file
  EXPECT_TRUE(Owns(file, url));
  EXPECT_FALSE(Owns(file, "http://127.0.0.1/other.bin"));
  Clear(file);
  EXPECT_FALSE(Owns(file, url));

  EXPECT_FALSE(ClaimFolder(foreign, url));
  const pf::FolderItem made = folder.Child("~a.bin");
  EXPECT_TRUE(ClaimFolder(made, url));  // made now
  EXPECT_TRUE(ClaimFolder(made, url));  // made by this run
  EXPECT_FALSE(ClaimFolder(made, "http://127.0.0.1/other.bin"));
}

// A segment folder made by the claim has its mark from its first moment, and nothing of its
// making is left beside it.
TEST(PartialMark, AClaimedFolderIsMadeWithItsMark) {
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString());
  const pf::FolderItem made = folder.Child("~a.bin");
  ASSERT_TRUE(transfer::PartialMark::ClaimFolder(made, "http://u:p@127.0.0.1/a.bin"));
  EXPECT_TRUE(made.Directory());
  EXPECT_EQ(made.ExtendedAttribute(transfer::PartialMark::kAttribute),
            std::optional<std::string>("http://127.0.0.1/a.bin"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"~a.bin"});
}

// The mark keeps how far the bytes are the file's and the answer's validator; a mark of an
// older run (the URL alone) is whole and without one, and fields of a later version are
// skipped. A validator that could not stand in a header, or too long to fit, is not kept.
TEST(PartialMark, StateTravelsWithTheMark) {
  using transfer::PartialMark::State;
  QTemporaryDir dir;
  const pf::FolderItem file(dir.path().toStdString() + "/f.bin");
  std::ofstream(file.NativePath()) << std::string(1000, 'x');
  const std::string url = "http://127.0.0.1/f.bin";
  const auto raw = [&](const std::string& mark) {
    EXPECT_TRUE(file.SetExtendedAttribute(transfer::PartialMark::kAttribute, mark));
    return transfer::PartialMark::Read(file, url);
  };
  EXPECT_EQ(raw(url), State{});
  EXPECT_EQ(raw(url + std::string("\0plain=12\0validator=\"v1\"", 24)),
            (State{.plainBytes = 12, .validator = "\"v1\""}));
  EXPECT_EQ(raw(url + std::string("\0later=1\0plain=0", 16)), State{.plainBytes = 0});
  EXPECT_EQ(raw(url + std::string("\0plain=-5", 9)), State{.plainBytes = 0});
  EXPECT_EQ(raw(url + std::string("x\0plain=0", 9)), std::nullopt);
  for (const State& s :
       {State{.plainBytes = 0}, State{.validator = "Tue, 01 Dec 2026 10:00:00 GMT"},
        State{.plainBytes = 7, .validator = "\"a\""}}) {
    ASSERT_TRUE(transfer::PartialMark::Set(file, url, s));
    EXPECT_EQ(transfer::PartialMark::Read(file, url), s);
    EXPECT_TRUE(transfer::PartialMark::Owns(file, url));
  }
  for (const std::string& bad : {std::string("\"a\r\nX: 1\""), std::string(600, 'e')}) {
    ASSERT_TRUE(transfer::PartialMark::Set(file, url, {.validator = bad}));
    EXPECT_EQ(transfer::PartialMark::Read(file, url), State{});
  }
  // The bytes a resume goes on from: the plain ones, none past the server's length.
  EXPECT_EQ(transfer::PartialMark::ResumableLength(file, {}, -1), 1000);
  EXPECT_EQ(transfer::PartialMark::ResumableLength(file, {.plainBytes = 300}, -1), 300);
  EXPECT_EQ(transfer::PartialMark::ResumableLength(file, {.plainBytes = 3000}, 1000), 1000);
  EXPECT_EQ(transfer::PartialMark::ResumableLength(file, {}, 999), 0);
  EXPECT_EQ(transfer::PartialMark::ResumableLength(file, {.plainBytes = 300}, 999), 300);
}

// An attribute is anyone's to write (a file copied with its attributes): what the write would
// not have kept is not read either, so no crafted validator becomes a header line of a resume.
// An FTP file's time and size travel with the mark the same way.
TEST(PartialMark, ReadKeepsOnlyWhatAWriteWouldKeep) {
  using transfer::PartialMark::State;
  QTemporaryDir dir;
  const pf::FolderItem file(dir.path().toStdString() + "/f.bin");
  std::ofstream(file.NativePath()) << std::string(100, 'x');
  const std::string url = "http://127.0.0.1/f.bin";
  const auto crafted = [&](const std::string& fields) {
    EXPECT_TRUE(file.SetExtendedAttribute(transfer::PartialMark::kAttribute,
                                          url + std::string(1, '\0') + fields));
    return transfer::PartialMark::Read(file, url);
  };
  for (const std::string& bad :
       {std::string("\"a\"\r\nAuthorization: Basic eDp5"), std::string("\"a\"\nX: 1"),
        std::string("\"a\"\rX: 1"), std::string("\"a\x01\""), std::string("\"a\t\""),
        std::string("\"a\x7f\""), "\"" + std::string(600, 'e') + "\""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(crafted("plain=40" + std::string(1, '\0') + "validator=" + bad),
              (State{.plainBytes = 40}));
    EXPECT_EQ(crafted("mtime=" + bad), State{});
    ASSERT_TRUE(transfer::PartialMark::Set(file, url, {.validator = bad, .remoteTime = bad}));
    EXPECT_EQ(transfer::PartialMark::Read(file, url), State{});
  }
  // A validator of the full length with bytes beyond ASCII (obs-text) stands.
  const std::string longest = "\"" + std::string(508, 'e') + "\xc3\xa9\"";
  EXPECT_EQ(crafted("validator=" + longest), State{.validator = longest});

  const State ftp{.remoteTime = "Tue, 01 Dec 2026 10:00:00 GMT", .remoteSize = 300000};
  ASSERT_TRUE(transfer::PartialMark::Set(file, url, ftp));
  EXPECT_EQ(transfer::PartialMark::Read(file, url), ftp);
  ASSERT_TRUE(transfer::PartialMark::Set(file, url, {.remoteSize = 0}));
  EXPECT_EQ(transfer::PartialMark::Read(file, url), State{.remoteSize = 0});
  for (const char* size : {"size=-1", "size=", "size=12x", "size=99999999999999999999"})
    EXPECT_EQ(crafted(size), State{}) << size;
}

// A segment folder of the URL's goes on only with segments of the file's version now: a folder
// marked with another validator loses its segments (nothing else in it) and is marked anew.
TEST(PartialMark, SegmentsOfAnotherVersionGo) {
  QTemporaryDir dir;
  const pf::FolderItem folder(dir.path().toStdString() + "/~f.bin");
  const std::string url = "http://127.0.0.1/f.bin";
  ASSERT_TRUE(transfer::PartialMark::ClaimFolder(folder, url, "\"v1\""));
  const auto segments = [&] {
    int n = 0;
    for (int k = 0; k < 5; ++k) n += folder.Child("segment" + std::to_string(k)).Exists();
    return n;
  };
  for (int k = 0; k < 5; ++k)
    std::ofstream(folder.Child("segment" + std::to_string(k)).NativePath()) << "part";
  for (const char* same : {"\"v1\"", ""}) {
    EXPECT_TRUE(transfer::PartialMark::ClaimFolder(folder, url, same));
    EXPECT_EQ(segments(), 5) << same;
  }
  std::ofstream(folder.Child("notes").NativePath()) << "the user's";
  EXPECT_TRUE(transfer::PartialMark::ClaimFolder(folder, url, "\"v2\""));
  EXPECT_EQ(segments(), 0);
  EXPECT_TRUE(folder.Child("notes").Exists());
  EXPECT_TRUE(transfer::PartialMark::ClaimFolder(folder, url, "\"v2\""));
  EXPECT_FALSE(transfer::PartialMark::ClaimFolder(folder, "http://127.0.0.1/g.bin", "\"v2\""));
}

}  // namespace
