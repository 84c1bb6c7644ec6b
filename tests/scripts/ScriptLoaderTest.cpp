/*
 * The way of a script from disk into the preferences is tested here: finding the files, reading
 * the header, cutting the text into stages and applying the stored options. The loader tests write
 * real files below the fixture's folder, call the loader and compare the global arrays. The tests
 * of header, stages and options work on plain strings. Options are keyed by file name and slot, so
 * they have to be read before the translation scripts that use them are loaded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scripts/ScriptHeader.h"
#include "scripts/ScriptLoader.h"
#include "scripts/ScriptOptionFile.h"
#include "scripts/ScriptOptionGuard.h"
#include "scripts/ScriptStage.h"
#include "scripts/ScriptTestSupport.h"

namespace {

using scripts_test::ScriptFixture;
using Row = std::vector<std::string>;

const std::string kBom = "\xEF\xBB\xBF";

class ScriptLoaderTest : public ScriptFixture {
 protected:
  ScriptOptionFile::Options options;
};

TEST_F(ScriptLoaderTest, FirstStartCreatesTheFoldersAndLoadsNothing) {
  ScriptLoader::MP_ScriptRead(options, myglobal::Pref);
  for (const char* kind : {"DLRegist", "DLFolder", "Referer", "URLTranslation"}) {
    EXPECT_TRUE(std::filesystem::is_directory(app + "/Script/" + kind)) << kind;
  }
  EXPECT_TRUE(myglobal::Pref.ScriptDLtouroku.empty());
  EXPECT_TRUE(myglobal::Pref.ScriptDLFolder.empty());
  EXPECT_TRUE(myglobal::Pref.ScriptReferer.empty());
  EXPECT_TRUE(myglobal::Pref.ScriptURLTranslation.empty());
  EXPECT_EQ(options.Count(), 0u);
}

TEST_F(ScriptLoaderTest, KindFolderLoadsEveryUscFileInListingOrderPastAnUnreadableOne) {
  // The files are chosen so that each shows one rule. "B.USC" comes before "a.usc" in the listing.
  // A directory with a script's name cannot be read and adds no entry, while an empty file adds an
  // empty one. The two bytes in "e.Usc" are not a complete byte order mark, so they stay in the
  // text.
  WriteBytes(scriptPath("Referer", "B.USC"), "'Same;upper-case ending\rPrint 1");
  WriteBytes(scriptPath("Referer", "a.usc"), kBom + "'Same;with a mark\nPrint 2");
  std::filesystem::create_directories(scriptPath("Referer", "bad.usc"));  // cannot be read
  WriteBytes(scriptPath("Referer", "c.usc.txt"), "'Not;a script");
  WriteBytes(scriptPath("Referer", "d.usc"), "");
  WriteBytes(scriptPath("Referer", "e.Usc"),
             "\xEF\xBB"
             "A'half a mark");
  WriteBytes(scriptPath("DLFolder", "f.usc"), "'F;folder");
  WriteBytes(scriptPath("DLRegist", "g.usc"), "'G;registration");

  ScriptLoader::MP_ScriptRead(options, myglobal::Pref);

  EXPECT_EQ(myglobal::Pref.ScriptReferer,
            (Row{"'Same;upper-case ending\rPrint 1", "'Same;with a mark\nPrint 2", "",
                 "\xEF\xBB"
                 "A'half a mark"}));
  EXPECT_EQ(myglobal::Pref.ScriptDLFolder, Row{"'F;folder"});
  EXPECT_EQ(myglobal::Pref.ScriptDLtouroku, Row{"'G;registration"});
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());  // start-up failures are not reported

  // Every call appends: the loaders do not empty their arrays.
  ScriptLoader::MP_ScriptReadDLFolder(myglobal::Pref);
  EXPECT_EQ(myglobal::Pref.ScriptDLFolder, (Row{"'F;folder", "'F;folder"}));
}

TEST(ScriptHeaderTest, NamesAndFileNames) {
  EXPECT_TRUE(ScriptHeader::IsScriptFileName("x.usc"));
  EXPECT_TRUE(ScriptHeader::IsScriptFileName("X.USC"));
  EXPECT_FALSE(ScriptHeader::IsScriptFileName("a.usc.txt"));
  EXPECT_FALSE(ScriptHeader::IsScriptFileName("usc"));

  // The name runs from behind the leading quote to the first semicolon, or to the end if there is
  // none.
  EXPECT_EQ(ScriptHeader::ScriptName("'MyRef;gives a referer\rPrint 1"), "MyRef");
  EXPECT_EQ(ScriptHeader::ScriptName("'NoSemicolon"), "NoSemicolon");
  EXPECT_EQ(ScriptHeader::ScriptName(";starts with one"), "");
  EXPECT_EQ(ScriptHeader::ScriptName(""), "");

  // The display name is the second field of the first line, and the description is the second line
  // without its quote. Of the option lines, the first one counts, so "C0" is passed over. The
  // header ends at the first line of code, so an option line after "Print 1" is not looked at.
  const std::string header =
      "'x;Display Name;1.0\r\n'describes it\r\n'//'P0,a,b\r\n'//'C0,later\r\nPrint 1\r\n'//'late";
  EXPECT_EQ(ScriptHeader::DisplayName(header), "Display Name");
  EXPECT_EQ(ScriptHeader::Description(header), "describes it");
  EXPECT_EQ(ScriptHeader::OptionSpec(header), "P0,a,b");
  EXPECT_EQ(ScriptHeader::OptionSpec("'x;y\r'd\rPrint 1\r'//'after the header"), "");
}

TEST(ScriptStageTest, CutsAtEverySeparator) {
  // The separator itself is removed and empty stages are kept, so a text with n separators gives n
  // + 1 stages. Even an empty text gives one stage. Dropping the empty ones would move later
  // stages to other numbers.
  struct Case {
    std::string text;
    Row stages;
  } cases[] = {
      {"", {""}},
      {"whole", {"whole"}},
      {"a//-Split-b", {"a", "b"}},
      {"//-Split-a//-Split-", {"", "a", ""}},
      {"a//-Split-//-Split-b", {"a", "", "b"}},
      {"a//-split-b", {"a//-split-b"}},             // letter case counts
      {"Print \"//-Split-\"", {"Print \"", "\""}},  // anywhere, even in a literal
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptStage::Cut(c.text), c.stages) << c.text;
}

TEST(ScriptStageTest, ColumnNeverGivesTheFileNameAsAStage) {
  // A row holds the file name in column 0 and up to ten stages in columns 1 to 10. A column inside
  // that range that a short row lacks gives an empty text, but an index outside 0 to 10 throws.
  const Row row = {"name.usc", "one", "two", "", "", "", "", "", "", "", "ten"};
  EXPECT_EQ(ScriptStage::Column(row, 0), "");
  EXPECT_EQ(ScriptStage::Column(row, 2), "two");
  EXPECT_EQ(ScriptStage::Column(row, 10), "ten");
  EXPECT_EQ(ScriptStage::Column(Row{"short.usc", "one"}, 5), "");
  EXPECT_THROW(ScriptStage::Column(row, 11), std::out_of_range);
  EXPECT_THROW(ScriptStage::Column(row, -1), std::out_of_range);
}

TEST(ScriptOptionGuardTest, MarkersForStoredValuesOnly) {
  ScriptOptionFile::Options options;
  // A key is the file name followed directly by the slot, a letter and a digit, as in "s.uscP0".
  // With two arguments Value stores, and with one it reads.
  options.Value(
      "s.usc"
      "P0",
      "1");
  options.Value(
      "S.USC"
      "C1",
      "0");  // keys ignore letter case
  options.Value(
      "s.usc"
      "T2",
      "abc");
  options.Value(
      "s.usc"
      "T3",
      "");
  options.Value(
      "other.usc"
      "P4",
      "1");
  // The guard is made for one file name, so the value stored for slot 4 of "other.usc" has no
  // effect on it.
  const ScriptOptionGuard guard("s.usc", options);

  struct Case {
    std::string stage;
    std::string applied;
  } cases[] = {
      {"//OPTION:P0,1//Print 1", "Print 1"},
      {"//OPTION:P0,0//Print 0\r//OPTION:P0,2//Print 2",
       "//OPTION:P0,0//Print 0\r//OPTION:P0,2//Print 2"},
      {"x = 1 //OPTION:P0,1// y", "x = 1  y"},  // anywhere in the stage
      {"//OPTION:C1,0//Dim a\r//OPTION:C1,1//Dim b", "Dim a\r//OPTION:C1,1//Dim b"},
      {"//OPTION:T2//Print \"//OPTION:T2//TEXT//\"", "Print \"abc\""},
      {"//OPTION:T3//Print \"[//OPTION:T3//TEXT//]\"", "Print \"[]\""},
      {"//OPTION:P4,1//no value for slot 4", "//OPTION:P4,1//no value for slot 4"},
      {"//option:p0,1//Print 1", "//option:p0,1//Print 1"},  // markers are exact bytes
      {"//OPTION:P0, 1//Print 1", "//OPTION:P0, 1//Print 1"},
  };
  // With "1" stored for P0, the marker "//OPTION:P0,1//" is removed and the statement behind it is
  // left bare. The markers for the values 0 and 2 stay as they are, so those lines still begin
  // with "//". For a text slot the plain marker is removed and the TEXT marker is replaced by the
  // stored text.
  for (const Case& c : cases) EXPECT_EQ(guard.Apply(c.stage), c.applied) << c.stage;
}

TEST(ScriptOptionGuardTest, StoredTextIsNotRescannedButLaterSlotsSeeIt) {
  ScriptOptionFile::Options options;
  options.Value("s.uscT0", "//OPTION:T0//TEXT//|//OPTION:T1//TEXT//");
  options.Value("s.uscT1", "one");
  const ScriptOptionGuard guard("s.usc", options);
  // Slot 0 puts its text in and then removes its own remaining markers from it; slot 1
  // fills what slot 0 put in.
  EXPECT_EQ(guard.Apply("//OPTION:T0//TEXT//"), "TEXT//|one");
}

TEST_F(ScriptLoaderTest, OptionFileRecordsOfThreeLines) {
  // A record is a key line, a value line and a third line whose content is ignored. The three
  // kinds of line ending are mixed on purpose. The last record has its key and value but no third
  // line.
  WriteBytes(app + "/pref/ScriptURLTranslation",
             "a.uscP0\r1\r\rA.USCC1\n1\nnot looked at\nb.uscT0\r\nhello world\r\n\r\nc.uscP1\r2\r");
  // Reading replaces the options and does not add to them, so this entry must be gone afterwards.
  options.Value("stale", "1");
  ScriptLoader::MP_ScriptURLTranslationPrefRead(options);
  ASSERT_EQ(options.Count(), 3u);  // the unfinished last record is not stored
  EXPECT_EQ(options.Value("a.uscp0"), "1");
  EXPECT_EQ(options.Value("a.uscC1"), "1");
  EXPECT_EQ(options.Value("b.uscT0"), "hello world");
  EXPECT_FALSE(options.HasKey("stale"));
}

TEST_F(ScriptLoaderTest, MissingOrUnreadableOptionFileGivesNoOptions) {
  options.Value("stale", "1");
  ScriptLoader::MP_ScriptURLTranslationPrefRead(options);
  EXPECT_EQ(options.Count(), 0u);

  // A directory in place of the file makes reading fail. The old options must still be cleared, as
  // they are when the file is missing.
  std::filesystem::create_directories(app + "/pref/ScriptURLTranslation");
  options.Value("stale", "1");
  ScriptLoader::MP_ScriptURLTranslationPrefRead(options);
  EXPECT_EQ(options.Count(), 0u);
}

TEST_F(ScriptLoaderTest, FifosAndOtherNonRegularFilesAreSkippedWithoutBlocking) {
  // A blocking open of a FIFO waits for a writer for good: the watchdog turns a hang into
  // a failure.
  alarm(30);
  WriteBytes(scriptPath("Referer", "b.usc"), "'B;after the fifo");
  std::filesystem::create_directories(app + "/Script/Referer");
  std::filesystem::create_directories(app + "/Script/URLTranslation");
  std::filesystem::create_directories(app + "/pref");
  for (const std::string& path :
       {scriptPath("Referer", "a.usc"), scriptPath("URLTranslation", "a.usc"),
        app + "/pref/ScriptURLTranslation"}) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  }
  // A link to an endless device: reading it to the end would never finish, so it must be left out
  // like the FIFOs.
  ASSERT_EQ(symlink("/dev/zero", scriptPath("Referer", "zero.usc").c_str()), 0);

  ScriptLoader::MP_ScriptRead(options, myglobal::Pref);
  // Cancels the watchdog, whose signal would otherwise end the process during a later test.
  alarm(0);

  EXPECT_EQ(myglobal::Pref.ScriptReferer, Row{"'B;after the fifo"});
  EXPECT_TRUE(myglobal::Pref.ScriptURLTranslation.empty());
  EXPECT_EQ(options.Count(), 0u);
}

// Builds a script with numbered stages, for example "S1//-Split-S2" for a count of 2.
std::string Stages(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += (k > 1 ? "//-Split-" : "") + std::string("S") + std::to_string(k);
  return text;
}

TEST_F(ScriptLoaderTest, UrlTranslationTableWithElevenStagesAndUnreadableFiles) {
  WriteBytes(scriptPath("URLTranslation", "10.usc"), Stages(10));
  WriteBytes(scriptPath("URLTranslation", "11.usc"), Stages(11));
  WriteBytes(scriptPath("URLTranslation", "12.usc"), kBom + "'t;one stage //OPTION:P0,1//");
  std::filesystem::create_directories(scriptPath("URLTranslation", "bad.usc"));
  WriteBytes(scriptPath("URLTranslation", "empty.USC"), "");
  WriteBytes(scriptPath("URLTranslation", "skip.usc.txt"), "S1");
  options.Value("12.uscP0", "1");

  // The table always has eleven columns: the file name and ten stages, padded with empty texts.
  // From "11.usc" the stage "S11" is left out. In "12.usc" the byte order mark is gone, and so is
  // the option marker, because "1" is stored for that slot.
  ScriptLoader::MP_ScriptReadURLTranslation(options, myglobal::Pref);

  // A reference and not a copy, so the checks after the reload below see the new table.
  const auto& table = myglobal::Pref.ScriptURLTranslation;
  ASSERT_EQ(table.size(), 4u);
  EXPECT_EQ(table[0], (Row{"10.usc", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}));
  EXPECT_EQ(table[1], (Row{"11.usc", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}));
  EXPECT_EQ(table[2], (Row{"12.usc", "'t;one stage ", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(table[3], (Row{"empty.USC", "", "", "", "", "", "", "", "", "", ""}));
  const std::string message(ScriptLoader::kURLTranslationLoadError);
  // One message is for the script with an eleventh stage and one for the directory that cannot be
  // read. The first still gets its row, the second gets none. Unlike the other kinds of script,
  // this kind reports its failures.
  EXPECT_EQ(ErrorLogMessages(), (Row{message, message}));

  // A reload rebuilds the table from nothing.
  std::filesystem::remove(scriptPath("URLTranslation", "10.usc"));
  ScriptLoader::MP_ScriptReadURLTranslation(options, myglobal::Pref);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0][0], "11.usc");
}

TEST_F(ScriptLoaderTest, StartUpAppliesTheStoredOptions) {
  WriteBytes(app + "/pref/ScriptURLTranslation", "opt.uscT0\rfilled\r\r");
  WriteBytes(scriptPath("URLTranslation", "opt.usc"),
             "'o;d\r//OPTION:T0//Print \"//OPTION:T0//TEXT//\"//-Split-//OPTION:T0//x");
  // The result depends on the order inside this call: the option file has to be read before the
  // script is cut and its markers are applied. The stored "filled" replaces the TEXT marker in the
  // first stage, and the option also holds for the second stage, where "//OPTION:T0//x" becomes
  // "x".
  ScriptLoader::MP_ScriptRead(options, myglobal::Pref);
  ASSERT_EQ(myglobal::Pref.ScriptURLTranslation.size(), 1u);
  EXPECT_EQ(myglobal::Pref.ScriptURLTranslation[0][1], "'o;d\rPrint \"filled\"");
  EXPECT_EQ(myglobal::Pref.ScriptURLTranslation[0][2], "x");
}

}  // namespace
