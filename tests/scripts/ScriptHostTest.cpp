/*
 * The three script hosts are run side by side to pin down what they share and where they differ.
 * Each test gives a host its source and runs it, then reads the host's result field and the global
 * error log. The last two tests go through the global functions, which pick a script from the
 * preferences by name or by index and return what it printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Date.h"
#include "scripts/DLFolderScript.h"
#include "scripts/RefererScript.h"
#include "scripts/ScriptRunners.h"
#include "scripts/ScriptTestSupport.h"
#include "scripts/URLTranslationScript.h"

namespace {

using scripts_test::ScriptFixture;
using Lines = std::vector<std::string>;

class ScriptHostTest : public ScriptFixture {};

// Hosts open to the test: the engine's callbacks as they are.
struct Referer : RefererScript {
  using RefererScript::Event_CompilerError;
};
struct Folder : DLFolderScript {
  using DLFolderScript::Event_CompilerError;
};
struct Translation : URLTranslationScript {
  using URLTranslationScript::Event_CompilerError;
};

// Takes the common base type, so one helper serves all three hosts. The caller keeps the host and
// reads its own result field afterwards.
void RunSource(pf::Script& host, const std::string& source) {
  host.Source = source;
  host.Run();
}

TEST_F(ScriptHostTest, LastPrintIsTheResult) {
  RefererScript referer;
  // A carriage return ends a script line. Each Print replaces the result of the one before, so
  // several lines of output need a single Print with Chr(13) inside, as in the translation case
  // below.
  RunSource(referer, "Print \"first\"\rPrint \"second\"");
  EXPECT_EQ(referer.outURL, "second");
  referer.MP_Initialize();
  EXPECT_EQ(referer.outURL, "");

  DLFolderScript folder;
  // The folder host turns every ":" of the printed text into "_".
  RunSource(folder, "Print \"a:b:c\"");
  EXPECT_EQ(folder.DFolder, "a_b_c");
  DLFolderScript silent;
  RunSource(silent, "Dim x As Integer = 1");
  EXPECT_EQ(silent.DFolder, "");

  URLTranslationScript translation;
  RunSource(translation, "Print \"http://a/1\" + Chr(13) + \"http://a/2\"");
  EXPECT_EQ(translation.outS, "http://a/1\rhttp://a/2");
}

TEST_F(ScriptHostTest, PromptsAreComparedExactly) {
  pf::FakeClock clock;  // local time is GMT on this clock
  pf::ScopedClock useClock(clock);
  // The date is 5 January so that both month and day need a leading zero: "20240105".
  clock.SetNowUnixSeconds(pf::Date(2024, 1, 5, 12, 0, 0).UnixSeconds());

  struct Case {
    std::string prompt;
    std::string referer, folder, translation;
  } cases[] = {
      {"GetURL", "http://in/", "http_//in/", "http://in/"},  // the folder host's ":" rule
      {"geturl", "", "", ""},
      {"GetDate", "", "20240105", ""},
      {"", "", "", ""},
  };
  // New hosts are made for each prompt, so an empty result cannot be hidden by an earlier one. An
  // unknown prompt, which includes "geturl" in lower case, is answered with an empty text and not
  // with an error.
  for (const Case& c : cases) {
    const std::string source = "Print Input(\"" + c.prompt + "\")";
    RefererScript referer;
    referer.inURL = "http://in/";
    RunSource(referer, source);
    DLFolderScript folder;
    folder.inURL = "http://in/";
    RunSource(folder, source);
    URLTranslationScript translation;
    translation.inURL = "http://in/";
    RunSource(translation, source);
    EXPECT_EQ(referer.outURL, c.referer) << c.prompt;
    EXPECT_EQ(folder.DFolder, c.folder) << c.prompt;
    EXPECT_EQ(translation.outS, c.translation) << c.prompt;
  }

  // One minute before midnight, any shift of the time zone eastward would give the next day.
  clock.SetNowUnixSeconds(pf::Date(2023, 11, 28, 23, 59, 0).UnixSeconds());
  DLFolderScript folder;
  RunSource(folder, "Print Input(\"GetDate\")");
  EXPECT_EQ(folder.DFolder, "20231128");
}

TEST_F(ScriptHostTest, ErrorLogLinesOfEachHost) {
  Referer().Event_CompilerError(3, 12, "x");
  Folder().Event_CompilerError(3, 12, "x");
  Translation().Event_CompilerError(3, 12, "x");
  EXPECT_EQ(ErrorLogMessages(),
            (Lines{"Script Compiler Error - Line No.3:   RefererScript ErrorNo:12,x",
                   "Script Compiler Error - Line No.3:   DLFolder ErrorNo:12,x",
                   "Script Compiler Error - Line No.3 :   URLTranslationScript ErrorNo:12,x"}));
}

TEST_F(ScriptHostTest, CompileErrorRunsNothingAndIsLoggedWithItsLine) {
  RefererScript referer;
  RunSource(referer, "Print \"never\"\r\rPrint undeclared");
  EXPECT_EQ(referer.outURL, "");
  const Lines messages = ErrorLogMessages();
  ASSERT_EQ(messages.size(), 1u);
  // Searching with rfind from position 0 tests for a prefix, which leaves the compiler's own
  // explanation after the comma open.
  EXPECT_EQ(messages[0].rfind("Script Compiler Error - Line No.3:   RefererScript ErrorNo:4,", 0),
            0u)
      << messages[0];
}

TEST_F(ScriptHostTest, RuntimeErrorKeepsWhatWasPrinted) {
  URLTranslationScript translation;
  RunSource(translation, "Print \"kept\"\rDim a(-1) As String\rPrint a(0)");
  EXPECT_EQ(translation.outS, "kept");
  EXPECT_EQ(ErrorLogMessages(),
            Lines{"Script Compiler Error - Line No.3 :   URLTranslationScript RuntimeError"});

  // Referer and folder hosts take no notice of run-time errors.
  myglobal::g_ErrorLog.clear();
  RefererScript referer;
  RunSource(referer, "Print \"kept\"\rDim a(-1) As String\rPrint a(0)");
  EXPECT_EQ(referer.outURL, "kept");
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());
}

TEST_F(ScriptHostTest, LoggingFollowsTheErrorLogSwitch) {
  myglobal::Pref.ErrorLogCheck = 0;
  RefererScript referer;
  RunSource(referer, "Print undeclared");
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());
}

TEST_F(ScriptHostTest, RefererScriptByName) {
  // A script's name stands between the leading quote and the first semicolon. Names are compared
  // without regard to letter case and the first match wins, so "myref" runs the 'MyRef entry and
  // never reaches the third one.
  myglobal::Pref.ScriptReferer = {
      "'Other;x\rPrint \"other\"",
      "'MyRef;first\rPrint \"first \" + Input(\"GetURL\")",
      "'myref;second\rPrint \"second\"",
      "",
  };
  EXPECT_EQ(myglobal::MG_ScriptReferer("http://u/", "myref"), "first http://u/");
  EXPECT_EQ(myglobal::MG_ScriptReferer("http://u/", "OTHER"), "other");
  EXPECT_EQ(myglobal::MG_ScriptReferer("http://u/", "none"), "");
  EXPECT_EQ(myglobal::MG_ScriptReferer("http://u/", ""), "");  // the empty file: nothing runs
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());
}

TEST_F(ScriptHostTest, DownloadFolderScriptByIndex) {
  EXPECT_EQ(myglobal::MG_ScriptDLFolder("http://site:80/files/a.zip", 0), "");
  myglobal::Pref.ScriptDLFolder = {
      "'Host;x\rPrint NthField(Input(\"GetURL\"), \"/\", 3) + \"/files\"",
      "",
  };
  // Split at "/", the URL gives "http:", an empty field and "site:80". The script prints
  // "site:80/files", and the folder host changes the colon but keeps the slash.
  EXPECT_EQ(myglobal::MG_ScriptDLFolder("http://site:80/files/a.zip", 0), "site_80/files");
  EXPECT_EQ(myglobal::MG_ScriptDLFolder("http://site:80/files/a.zip", 1), "");
  // The list has two entries, so index 2 is the first one past the end. It and -1 give an empty
  // text instead of failing.
  EXPECT_EQ(myglobal::MG_ScriptDLFolder("http://site:80/files/a.zip", 2), "");
  EXPECT_EQ(myglobal::MG_ScriptDLFolder("http://site:80/files/a.zip", -1), "");
}

}  // namespace
