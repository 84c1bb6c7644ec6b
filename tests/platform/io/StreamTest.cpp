/*
 * Exercises the text, binary and save-file streams on real files in a throwaway folder, checking
 * data, error codes, permission bits and disk use. Input is mostly planted with WriteBytes and
 * output checked with ReadBytes, so a stream is not judged by its own counterpart. Output is
 * compared only after Close, reset or Commit, because written data may still sit in a buffer
 * before that.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/io/BinaryStream.h"
#include "platform/io/SaveFile.h"
#include "platform/io/TempFolder.h"
#include "platform/io/TextInputStream.h"
#include "platform/io/TextOutputStream.h"

namespace {

using pf::BinaryStream;
using pf::FolderItem;
using pf::SaveFile;
using pf::TextInputStream;
using pf::TextOutputStream;

// Loops on Eof before each ReadLine, so the expected lists also pin down when Eof turns true: if
// it came late, an extra empty line would show. A failed open is recorded as a test failure and
// gives an empty list.
std::vector<std::string> ReadLines(const std::string& path, const char* encoding = "") {
  auto in = TextInputStream::Open(FolderItem(path));
  EXPECT_TRUE(in);
  if (!in) return {};
  EXPECT_TRUE(in->SetEncoding(encoding));
  std::vector<std::string> lines;
  while (!in->Eof()) lines.push_back(in->ReadLine());
  return lines;
}

// The mask drops the file type bits, so the result compares directly with values such as 0600. The
// struct starts zeroed, so a path that cannot be read gives 0, which no test expects.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

using Lines = std::vector<std::string>;

// A line end closes a line and does not open another, so "a\nb\n" is two lines and an empty file
// has none. In "a\n\n\r\n\rb" the first LF ends "a", then LF, CRLF and CR each give one empty line
// before "b".
TEST(TextInputStream, AcceptsEveryLineEnd) {
  TempFolder tmp;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},  // mixed, no final line end
      {"a\n\n\r\n\rb", {"a", "", "", "", "b"}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"", {}},
      {"\xEF\xBB\xBFone\ntwo", {"one", "two"}},
      {"\xEF\xBB\xBF", {}},
      {"x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},  // only a leading mark is skipped
  };
  for (const Case& c : cases) {
    WriteBytes(tmp / "t", c.bytes);
    EXPECT_EQ(ReadLines(tmp / "t"), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(TextInputStream, CrLfSplitAcrossReadBlocks) {
  TempFolder tmp;
  // With 65535 leading bytes the CR is the last byte of the first 64 KiB and the LF the first of
  // the next; 65536 moves both past that boundary and 65534 puts both before it. Treating the
  // split pair as two line ends would give an extra empty line.
  for (size_t first : {65535u, 65536u, 65534u}) {
    std::string a(first, 'a');
    std::string bytes = a + "\r\n" + "tail" + std::string(70000, 'z') + "\r\nend";
    WriteBytes(tmp / "t", bytes);
    Lines lines = ReadLines(tmp / "t");
    ASSERT_EQ(lines.size(), 3u) << first;
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1], "tail" + std::string(70000, 'z'));
    EXPECT_EQ(lines[2], "end");
  }
  // A CR that ends one block and the file: no empty line after it.
  WriteBytes(tmp / "t", std::string(65535, 'a') + "\r");
  EXPECT_EQ(ReadLines(tmp / "t"), Lines{std::string(65535, 'a')});
}

TEST(TextInputStream, ConvertsFromAnEncodingAndReadsTheRest) {
  TempFolder tmp;
  WriteBytes(tmp / "sjis", "\x93\xfa\x96\x7b\r\n\x8c\xea\n");  // 日本 / 語 in Shift_JIS
  EXPECT_EQ(ReadLines(tmp / "sjis", "Shift_JIS"), (Lines{"日本", "語"}));
  // The explicit length is needed because the text holds NUL bytes, at which a plain C string
  // would stop. The literal is split after \xFE so that the "a" is not read as another hex digit.
  WriteBytes(tmp / "u16", std::string("\xFF\xFE"
                                      "a\0\n\0b\0",
                                      8));
  EXPECT_EQ(ReadLines(tmp / "u16", "UTF-16"), (Lines{"a", "b"}));

  auto in = TextInputStream::Open(FolderItem(tmp / "sjis"));
  EXPECT_FALSE(in->SetEncoding("no-such-charset"));
  WriteBytes(tmp / "t", "first\r\nsecond\rthird\n");
  in = TextInputStream::Open(FolderItem(tmp / "t"));
  // ReadLine takes the CRLF with the line, and ReadAll then returns the rest with its line ends
  // untouched, so the CR stays a CR.
  EXPECT_EQ(in->ReadLine(), "first");
  EXPECT_EQ(in->ReadAll(), "second\rthird\n");
  EXPECT_TRUE(in->Eof());
  // Past the end ReadLine gives an empty string, the same as for an empty line; only Eof tells the
  // two apart.
  EXPECT_EQ(in->ReadLine(), "");

  int error = 0;
  EXPECT_FALSE(TextInputStream::Open(FolderItem(tmp / "missing"), &error));
  EXPECT_EQ(error, ENOENT);
  // Linux lets a folder be opened read-only, so a successful open call alone does not prove that
  // there is a file to read.
  EXPECT_FALSE(TextInputStream::Open(FolderItem(tmp.path()), &error));
  EXPECT_EQ(error, EISDIR);
}

TEST(TextOutputStream, CreatesAppendsAndEndsLinesWithLf) {
  TempFolder tmp;
  FolderItem file(tmp / "out.txt");
  auto out = TextOutputStream::Create(file);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Delimiter(), "\n");
  EXPECT_TRUE(out->WriteLine("日本\tx"));
  EXPECT_TRUE(out->Write("no end"));
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(ReadBytes(file.NativePath()), "日本\tx\nno end");

  out = TextOutputStream::Append(file);
  out->SetDelimiter("\r\n");
  // The file ended in "no end" without a delimiter, so an empty line adds just "\r\n" and finishes
  // that line.
  out->WriteLine("");
  out.reset();  // closing flushes
  EXPECT_EQ(ReadBytes(file.NativePath()), "日本\tx\nno end\r\n");

  out = TextOutputStream::Create(file);
  out.reset();
  EXPECT_EQ(ReadBytes(file.NativePath()), "");
  EXPECT_TRUE(TextOutputStream::Append(FolderItem(tmp / "new.log")));
  EXPECT_TRUE(FolderItem(tmp / "new.log").Exists());
  int error = 0;
  EXPECT_FALSE(TextOutputStream::Create(FolderItem(tmp / "no/dir"), false, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(TextOutputStream, OwnerOnlyFilesAre0600EvenWhenTheyExisted) {
  TempFolder tmp;
  WriteBytes(tmp / "auth", "old");
  // The mode passed to open counts only when the file is created, so an existing 0644 file has to
  // be narrowed separately. The "fresh" and "appended" files below cover the newly created case.
  chmod((tmp / "auth").c_str(), 0644);
  auto out = TextOutputStream::Create(FolderItem(tmp / "auth"), /*ownerOnly=*/true);
  ASSERT_TRUE(out);
  EXPECT_EQ(ModeOf(tmp / "auth"), 0600u);
  out = TextOutputStream::Create(FolderItem(tmp / "fresh"), /*ownerOnly=*/true);
  EXPECT_EQ(ModeOf(tmp / "fresh"), 0600u);
  // Appending too, to a file that was open to everyone.
  out.reset();
  chmod((tmp / "auth").c_str(), 0644);
  out = TextOutputStream::Append(FolderItem(tmp / "auth"), /*ownerOnly=*/true);
  ASSERT_TRUE(out);
  EXPECT_EQ(ModeOf(tmp / "auth"), 0600u);
  out = TextOutputStream::Append(FolderItem(tmp / "appended"), /*ownerOnly=*/true);
  EXPECT_EQ(ModeOf(tmp / "appended"), 0600u);
}

TEST(SaveFile, KeepsTheOldFileUntilCommit) {
  TempFolder tmp;
  FolderItem target(tmp / "list");
  WriteBytes(target.NativePath(), "old\n");
  // 0640 is neither the 0600 of a private temporary file nor the usual 0644 of a new one, so the
  // mode check after Commit cannot pass by chance.
  chmod(target.NativePath().c_str(), 0640);
  {
    SaveFile save(target);
    ASSERT_TRUE(save.Open());
    save.WriteLine("new");
    EXPECT_EQ(ReadBytes(target.NativePath()), "old\n");
  }  // abandoned
  EXPECT_EQ(ReadBytes(target.NativePath()), "old\n");
  EXPECT_EQ(FolderItem(tmp.path()).Count(), 1);  // no temporary left

  SaveFile save(target);
  ASSERT_TRUE(save.Open());
  save.WriteLine("new");
  save.WriteLine(std::string(100000, 'x'));
  ASSERT_TRUE(save.Commit());
  EXPECT_EQ(ReadBytes(target.NativePath()), "new\n" + std::string(100000, 'x') + "\n");
  EXPECT_EQ(ModeOf(target.NativePath()), 0640u);  // the old mode is kept
  EXPECT_EQ(FolderItem(tmp.path()).Count(), 1);
}

TEST(SaveFile, AWriterThatDiesMidWayLeavesTheOldFile) {
  TempFolder tmp;
  FolderItem target(tmp / "pref");
  WriteBytes(target.NativePath(), "old");
  pid_t child = fork();
  if (child == 0) {
    SaveFile save(target);
    if (save.Open()) save.Write(std::string(200000, 'n'));
    // Skipping destructors also matters for tmp: the child's copy would otherwise remove the
    // folder that the parent is still using.
    _exit(0);  // dies without Commit or destructors
  }
  int status = 0;
  // Waiting makes sure the writer is gone before its leftovers are counted.
  waitpid(child, &status, 0);
  EXPECT_EQ(ReadBytes(target.NativePath()), "old");
  EXPECT_EQ(FolderItem(tmp.path()).Count(), 2);  // its temporary file is left

  // The next save of the same file clears what the dead writer left; another file's
  // temporary stays.
  WriteBytes(tmp / ".other.abcdef", "not ours");
  SaveFile save(target);
  ASSERT_TRUE(save.Open() && save.Write("new") && save.Commit());
  EXPECT_EQ(ReadBytes(target.NativePath()), "new");
  // The two are "pref" and ".other.abcdef"; had the dead writer's file stayed, there would be
  // three.
  EXPECT_EQ(FolderItem(tmp.path()).Count(), 2);
  EXPECT_EQ(ReadBytes(tmp / ".other.abcdef"), "not ours");
}

TEST(SaveFile, OwnerOnlyAndFailures) {
  TempFolder tmp;
  WriteBytes(tmp / "secret", "old");
  chmod((tmp / "secret").c_str(), 0644);
  SaveFile save(FolderItem(tmp / "secret"), /*ownerOnly=*/true);
  ASSERT_TRUE(save.Open());
  save.Write("pw");
  ASSERT_TRUE(save.Commit());
  // Owner-only takes precedence over keeping the old mode: the 0644 file comes out as 0600.
  EXPECT_EQ(ModeOf(tmp / "secret"), 0600u);

  SaveFile nowhere(FolderItem(tmp / "missing/file"));
  EXPECT_FALSE(nowhere.Open());
  EXPECT_EQ(nowhere.LastErrorCode(), ENOENT);
  // After a failed Open, Write and Commit report failure too, so a caller that checks only Commit
  // still learns that nothing was saved.
  EXPECT_FALSE(nowhere.Write("x"));
  EXPECT_FALSE(nowhere.Commit());
}

TEST(BinaryStream, ReadsWritesAndSeeks) {
  TempFolder tmp;
  FolderItem file(tmp / "b.bin");
  auto s = BinaryStream::Create(file);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->Write(std::string("abc\0def", 7)));
  EXPECT_EQ(s->Length(), 7);
  EXPECT_TRUE(s->Eof());
  // Reads and writes share one position. Writing "ZZ" at 2 replaces the "c" and the NUL, giving
  // "abZZdef"; ReadAll then leaves the position at 7, which is where the big block lands.
  s->SetPosition(1);
  EXPECT_EQ(s->Read(3), std::string("bc\0", 3));
  s->SetPosition(2);
  EXPECT_TRUE(s->Write("ZZ"));  // overwrite inside
  s->SetPosition(0);
  EXPECT_EQ(s->ReadAll(), std::string("abZZdef", 7));
  EXPECT_EQ(s->Read(10), "");
  std::string big(600000, 'k');  // larger than the buffer
  EXPECT_TRUE(s->Write(big));
  EXPECT_TRUE(s->Close());
  EXPECT_EQ(ReadBytes(file.NativePath()), "abZZdef" + big);

  auto r = BinaryStream::Open(file);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->Write("x"));
  std::string all;
  while (!r->Eof()) all += r->Read(262144);
  EXPECT_EQ(all, "abZZdef" + big);

  int error = 0;
  EXPECT_FALSE(BinaryStream::Open(FolderItem(tmp / "missing"), false, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(BinaryStream, PositionsBeyondFourGigabytes) {
  TempFolder tmp;
  auto s = BinaryStream::Create(FolderItem(tmp / "sparse"));
  // The LL suffix keeps the product from overflowing int. Cut to 32 bits, 5 GiB would become 1
  // GiB, so a narrow offset anywhere would show in Length.
  const int64_t far = 5LL * 1024 * 1024 * 1024;
  s->SetPosition(far);
  ASSERT_TRUE(s->Write("end"));
  EXPECT_EQ(s->Length(), far + 3);
  s->SetPosition(far + 1);
  // Only two bytes remain from here, so a read of five comes back short.
  EXPECT_EQ(s->Read(5), "nd");
  s->SetPosition(far - 2);
  // The two bytes before the data were never written and read as zeros from the hole.
  EXPECT_EQ(s->Read(3), std::string("\0\0e", 3));
}

TEST(BinaryStream, CopyFromAppendsAnotherFile) {
  TempFolder tmp;
  std::string part(300000, 'p');
  WriteBytes(tmp / "seg", part);
  WriteBytes(tmp / "whole", "head");
  auto src = BinaryStream::Open(FolderItem(tmp / "seg"));
  auto dst = BinaryStream::Open(FolderItem(tmp / "whole"), /*writable=*/true);
  // CopyFrom writes at the current position, so moving to the end first keeps "head" from being
  // overwritten.
  dst->SetPosition(dst->Length());
  int64_t total = 0;
  // The second argument caps one step: 300000 bytes go as at most 262144 at a time, and a result
  // of 0 at the source's end stops the loop. A negative result would stop it too, and the total
  // would then be short.
  for (int64_t n; (n = dst->CopyFrom(*src, 262144)) > 0;) total += n;
  EXPECT_EQ(total, 300000);
  EXPECT_TRUE(src->Eof());
  EXPECT_EQ(dst->Position(), 4 + 300000);
  dst->Write("!");
  dst->Close();
  EXPECT_EQ(ReadBytes(tmp / "whole"), "head" + part + "!");
}

// Room reserved ahead of a body never changes the length, and what a body cut short left
// unused is given back at the close.
TEST(BinaryStream, ReservedRoomKeepsTheLengthAndIsGivenBackAtTheClose) {
  TempFolder tmp;
  const auto blocks = [&](const std::string& name) {
    struct stat st {};
    stat((tmp / name).c_str(), &st);
    // st_blocks counts allocated space in units of 512 bytes, whatever the file system's block
    // size, so it shows reserved room that the length hides.
    return static_cast<int64_t>(st.st_blocks) * 512;
  };
  auto s = BinaryStream::Create(FolderItem(tmp / "cut"));
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Write("head"));
  s->Reserve(8 << 20);
  EXPECT_EQ(s->Length(), 4);
  ASSERT_TRUE(s->Write(std::string(100000, 'b')));
  ASSERT_TRUE(s->Close());
  EXPECT_EQ(ReadBytes(tmp / "cut"), "head" + std::string(100000, 'b'));
  // About 100 KB was written and 8 MiB reserved; a limit of 1 MiB leaves slack for block rounding
  // yet catches a reservation that was kept.
  EXPECT_LT(blocks("cut"), 1 << 20);

  auto whole = BinaryStream::Create(FolderItem(tmp / "whole"));
  ASSERT_TRUE(whole);
  whole->Reserve(300000);
  ASSERT_TRUE(whole->Write(std::string(300000, 'w')));
  ASSERT_TRUE(whole->Close());
  EXPECT_EQ(ReadBytes(tmp / "whole"), std::string(300000, 'w'));
}

TEST(BinaryStream, CreateOwnerOnly) {
  TempFolder tmp;
  WriteBytes(tmp / "k", "old");
  chmod((tmp / "k").c_str(), 0666);
  auto s = BinaryStream::Create(FolderItem(tmp / "k"), /*ownerOnly=*/true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Length(), 0);
  EXPECT_EQ(ModeOf(tmp / "k"), 0600u);
}

// A FIFO under a file's name would block a plain open until a writer comes; devices are no
// files either. Both streams refuse them at once, and a folder as before.
TEST(Streams, OpenOnlyRegularFilesAndNeverBlock) {
  // The default action of SIGALRM ends the whole test program, so the alarm must be cancelled
  // below before later tests run.
  alarm(30);  // a hang becomes a failure
  TempFolder tmp;
  ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
  mkdir((tmp / "dir").c_str(), 0700);
  WriteBytes(tmp / "file", "x");
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{tmp / "fifo", EINVAL}, Case{"/dev/null", EINVAL},
                        Case{tmp / "dir", EISDIR}, Case{tmp / "missing", ENOENT}}) {
    int error = 0;
    EXPECT_FALSE(TextInputStream::Open(FolderItem(c.path), &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    // Cleared before each open so that a code left by the previous one cannot satisfy the check.
    error = 0;
    EXPECT_FALSE(BinaryStream::Open(FolderItem(c.path), false, &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    error = 0;
    EXPECT_FALSE(BinaryStream::Open(FolderItem(c.path), true, &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  alarm(0);
  auto in = BinaryStream::Open(FolderItem(tmp / "file"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadAll(), "x");  // blocking mode again: reads as usual
}

}  // namespace
