#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "scripts/ScriptOptionFile.h"
#include "scripts/ScriptTestSupport.h"

namespace {

using scripts_test::ScriptFixture;
using Options = ScriptOptionFile::Options;

class ScriptOptionFileTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    std::filesystem::create_directories(app + "/pref");
  }
  std::string path() const { return app + "/pref/ScriptURLTranslation"; }
  std::string Bytes() const {
    std::ifstream in(path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static Options Read() {
    Options o;
    ScriptOptionFile::ReadInto(o);
    return o;
  }
  static std::string Dump(const Options& o) {
    std::string out;
    for (int i = 0; i < static_cast<int>(o.Count()); ++i) out += o.Key(i) + "=" + o.Value(i) + ";";
    return out;
  }
};

TEST_F(ScriptOptionFileTest, KeysJoinFileKindAndSlot) {
  EXPECT_EQ(ScriptOptionFile::Key("a.usc", 'T', 2), "a.uscT2");
}

TEST_F(ScriptOptionFileTest, WriteThenReadGivesTheSameValuesOwnerOnly) {
  Options o;
  o.Value("a.uscP0", "2");
  o.Value("a.uscC1", "1");
  o.Value("a.uscT2", "");
  o.Value("b.uscT0", "secret");
  ASSERT_TRUE(ScriptOptionFile::Write(o));
  EXPECT_EQ(Bytes(), "a.uscP0\r2\r\ra.uscC1\r1\r\ra.uscT2\r\r\rb.uscT0\rsecret\r\r");
  struct stat st {};
  ASSERT_EQ(stat(path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Dump(Read()), Dump(o));

  ASSERT_TRUE(ScriptOptionFile::Write(Options()));
  EXPECT_EQ(Bytes(), "");
  EXPECT_EQ(Read().Count(), 0u);
}

TEST_F(ScriptOptionFileTest, RecordsAreTakenThreeLinesAtATime) {
  struct Case {
    const char* bytes;
    const char* read;
  } cases[] = {
      {"", ""},
      {"k1\rv1\r\rk2\rv2", "k1=v1;"},                    // the last record lacks its third line
      {"k1\rv1\rjunk\rk2\rv2\r\r", "k1=v1;k2=v2;"},      // the third line is not looked at
      {"extra\rk1\rv1\r\rk2\rv2\r\r", "extra=k1;=k2;"},  // a line on top shifts the rest
      {"k\r1\r\rK\r2\r\r", "k=2;"},                      // keys are case-blind, the later wins
      {"k1\nv1\r\n\r\n", "k1=v1;"},
  };
  for (const Case& c : cases) {
    WriteBytes(path(), c.bytes);
    EXPECT_EQ(Dump(Read()), c.read) << c.bytes;
  }
}

TEST_F(ScriptOptionFileTest, ReadingKeepsEntriesTheFileDoesNotHold) {
  WriteBytes(path(), "a\r1\r\r");
  Options o;
  o.Value("b", "2");
  o.Value("A", "0");
  ScriptOptionFile::ReadInto(o);
  EXPECT_EQ(Dump(o), "b=2;A=1;");
  std::filesystem::remove(path());
  ScriptOptionFile::ReadInto(o);
  EXPECT_EQ(Dump(o), "b=2;A=1;");
}

TEST_F(ScriptOptionFileTest, LineEndsInAValueCannotShiftTheRecords) {
  Options o;
  o.Value("a.uscT0", "line1\rline2\nline3\r\n");
  o.Value("a.uscP0", "1");
  ASSERT_TRUE(ScriptOptionFile::Write(o));
  EXPECT_EQ(Dump(Read()), "a.uscT0=line1line2line3;a.uscP0=1;");
  EXPECT_EQ(ScriptOptionFile::StoredValue("x\ry\n"), "xy");
}

TEST_F(ScriptOptionFileTest, TwoWindowsKeepEachOthersChanges) {
  WriteBytes(path(), "a.uscP0\r0\r\rb.uscC0\r0\r\r");
  Options first = Read();
  Options second = Read();
  first.Value("a.uscP0", "2");
  first.Value("a.uscT1", "default");  // shown beside the edit; the file has no value yet
  ScriptOptionFile::Edits firstEdits{{pf::FoldAsciiCase("a.uscP0")},
                                     {pf::FoldAsciiCase("a.uscT1")}};
  ASSERT_TRUE(ScriptOptionFile::WriteOver(first, firstEdits));
  EXPECT_TRUE(firstEdits.edited.empty());  // saved: the next save lays over only newer edits
  EXPECT_TRUE(firstEdits.shown.empty());

  // The second window still shows the values it read: they never beat the first's save.
  second.Value("B.USCC0", "1");
  second.Value("a.uscP0", "0");
  second.Value("a.uscT1", "stale");
  ScriptOptionFile::Edits secondEdits{{pf::FoldAsciiCase("B.USCC0")},
                                      {pf::FoldAsciiCase("a.uscP0"), pf::FoldAsciiCase("a.uscT1")}};
  ASSERT_TRUE(ScriptOptionFile::WriteOver(second, secondEdits));
  EXPECT_EQ(Dump(Read()), "a.uscP0=2;b.uscC0=1;a.uscT1=default;");
  EXPECT_EQ(Dump(second), Dump(Read()));  // the window now sees the first's change
}

TEST_F(ScriptOptionFileTest, AFileThatCannotBeReplacedIsReportedAndLeftAlone) {
  std::filesystem::create_directories(path() + "/held");  // not a file: cannot be replaced
  Options o;
  o.Value("k", "new");
  EXPECT_FALSE(ScriptOptionFile::Write(o));
  ScriptOptionFile::Edits edits{{"k"}, {}};
  EXPECT_FALSE(ScriptOptionFile::WriteOver(o, edits));
  EXPECT_EQ(edits.edited.size(), 1u);  // kept for the next save
  EXPECT_TRUE(std::filesystem::is_directory(path() + "/held"));
  EXPECT_EQ(o.Value("k"), "new");  // the window keeps its edit
}

}  // namespace
