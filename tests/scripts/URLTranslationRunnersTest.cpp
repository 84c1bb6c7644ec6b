// The two URL-translation runners over a stage table set up by hand.

#include "scripts/URLTranslationRunners.h"

#include <gtest/gtest.h>

#include "platform/core/MsgBox.h"
#include "scripts/ScriptTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

class FakeWindow : public TranslationWindow {
 public:
  void MP_CookieReload() override { ++reloads; }
  void MP_SplitOverOneConnection() override { oneConnection = true; }
  void MP_TickSplitBox() override { splitBox = true; }
  int reloads = 0;
  bool oneConnection = false;
  bool splitBox = false;
};

// Every output of the first-stage runner after one call.
struct FirstStage {
  std::string result;
  bool sourceGetCheck = false;
  std::string fileName = "keep-name", scriptName = "keep-script";
  int32_t splitNo = 99;
  std::string container = "keep", formText = "keep", referer = "keep", comment = "keep";
  bool headerCheck = true;
  Lines cookies;
  FakeWindow window;

  void Run(const std::string& url) {
    result = myglobal::MG_ScriptURLTranslation(url, sourceGetCheck, fileName, scriptName, splitNo,
                                               container, headerCheck, formText, &window, referer,
                                               cookies, comment);
  }
};

class URLTranslationRunnerTest : public scripts_test::ScriptFixture {
 protected:
  void AddScript(const std::string& name, Lines stages) {
    Lines row{name};
    row.insert(row.end(), stages.begin(), stages.end());
    row.resize(11);
    myglobal::Pref.ScriptURLTranslation.push_back(row);
  }
};

// A stage that claims URLs holding `mark` and prints `out`.
std::string Claim(const std::string& mark, const std::string& out, const std::string& more = "") {
  return "If InStr(S_OriginalURL, \"" + mark + "\") > 0 Then\nS_ScriptCheck = True\n" + more +
         "Print " + out + "\nEnd If\n";
}

TEST_F(URLTranslationRunnerTest, FirstClaimWinsAndTheSecondNeverRuns) {
  AddScript("none.usc", {""});
  AddScript("first.usc", {Claim("site", "\"http://a/1\" + Chr(13) + \"http://a/2\"",
                                "S_DownloadFileName = \"n1\" + Chr(13) + \"n2\"\n"
                                "S_SourceGetCheck = True\nS_SplitNo = 3\nS_Container = \"c\"\n"
                                "S_FormText = \"f=1\"\nS_Referer = \"r\"\nS_Comment = \"m\"\n"
                                "S_DebugHTTPLog = True\n")});
  AddScript("second.usc", {Claim("site", "\"second\"", "S_DownloadInterval = 7\n")});
  FirstStage s;
  s.Run("http://site/x");
  EXPECT_EQ(s.result, "http://a/1\rhttp://a/2");
  EXPECT_EQ(s.scriptName, "first.usc");
  EXPECT_TRUE(s.sourceGetCheck);
  EXPECT_EQ(s.splitNo, 3);
  EXPECT_EQ(s.fileName, "n1\rn2");
  EXPECT_EQ(s.container + s.formText + s.referer + s.comment, "cf=1rm");
  EXPECT_FALSE(s.headerCheck);
  EXPECT_TRUE(myglobal::Pref.DebugHTTPLog);
  EXPECT_EQ(myglobal::Pref.DownloadInterval, 0);  // the second script never ran
  EXPECT_EQ(s.window.reloads, 1);
}

TEST_F(URLTranslationRunnerTest, NoClaimGivesTheUrlBackWithTheLastRowsOutputs) {
  AddScript("a.usc", {Claim("other", "\"x\"")});
  AddScript("b.usc", {"S_Referer = \"from-b\"\nPrint \"ignored\"\n"});
  FirstStage s;
  s.Run("http://site/x");
  EXPECT_EQ(s.result, "http://site/x");
  EXPECT_EQ(s.scriptName, "keep-script");
  EXPECT_EQ(s.referer, "from-b");
  EXPECT_EQ(s.fileName, "");

  // No script loaded at all: the URL, and nothing touched.
  myglobal::Pref.ScriptURLTranslation.clear();
  FirstStage none;
  none.Run("http://site/y");
  EXPECT_EQ(none.result, "http://site/y");
  EXPECT_EQ(none.referer, "keep");
  EXPECT_EQ(none.window.reloads, 0);
}

TEST_F(URLTranslationRunnerTest, ClaimWithoutTextIsLoggedWithoutItsPassword) {
  AddScript("a.usc", {"S_ScriptCheck = True\nS_DebugHTTPLog = True\n"});
  FirstStage s;
  s.Run("http://user:secret@site/x");
  EXPECT_EQ(s.result, "");
  EXPECT_EQ(s.scriptName, "a.usc");
  EXPECT_FALSE(myglobal::Pref.DebugHTTPLog);
  EXPECT_EQ(ErrorLogMessages(), (Lines{"URL Translation Error - http://site/x"}));
}

TEST_F(URLTranslationRunnerTest, RunTimeErrorAfterAClaimAndAPrintStillClaims) {
  AddScript("a.usc",
            {"S_ScriptCheck = True\nPrint \"http://a/f\"\nDim z() As Integer\nz(5) = 1\n"});
  AddScript("b.usc", {Claim("site", "\"b\"")});
  FirstStage s;
  s.Run("http://site/x");
  EXPECT_EQ(s.result, "http://a/f");
  EXPECT_EQ(s.scriptName, "a.usc");
  EXPECT_EQ(ErrorLogMessages().size(), 1u);
}

TEST_F(URLTranslationRunnerTest, WindowCookiesAndChoices) {
  struct Case {
    std::string body;
    Lines before, after;
    bool oneConnection, splitBox;
    int32_t interval;
  };
  const Case cases[] = {
      // An empty S_WindowCookie keeps the jar, empty entries included.
      {"MS_WindowCookieRedim -1\n", {"", "u\x01k=v"}, {"", "u\x01k=v"}, false, false, 3},
      {"", {"", ""}, {"", ""}, false, false, 3},
      // Entries left by the script replace the jar, empty ones dropped.
      {"S_WindowCookie.Append \"\"\nS_WindowCookie.Append \"n\x01z=1\"\n",
       {"", "u\x01k=v"},
       {"u\x01k=v", "n\x01z=1"},
       false,
       false,
       3},
      {"S_SplitDownload = 1\nS_DownloadInterval = -1\n", {}, {}, true, false, 3},
      {"S_SplitDownload = 2\nS_DownloadInterval = 0\n", {}, {}, false, true, 3},
      {"S_SplitDownload = 3\nS_DownloadInterval = 5\n", {}, {}, false, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    myglobal::Pref.ScriptURLTranslation.clear();
    myglobal::Pref.DownloadInterval = 3;
    std::string body = c.body;
    for (size_t at = body.find('\x01'); at != std::string::npos; at = body.find('\x01', at))
      body.replace(at, 1, "\" + Chr(1) + \"");
    AddScript("a.usc", {Claim("site", "\"u\"", body)});
    FirstStage s;
    s.cookies = c.before;
    s.Run("http://site/x");
    EXPECT_EQ(s.cookies, c.after);
    EXPECT_EQ(s.window.oneConnection, c.oneConnection);
    EXPECT_EQ(s.window.splitBox, c.splitBox);
    EXPECT_EQ(myglobal::Pref.DownloadInterval, c.interval);
  }
}

// Every in-and-out value of the page-stage runner.
struct PageStage {
  std::string result, fileName = "keep-name";
  bool sourceGetCheck = true, headerCheck = true;
  int32_t splitNo = 2;
  std::string container = "c-in", formText = "f-in", cookie = "k-in", referer = "r-in",
              comment = "m-in";
  Lines cookies{"u\x01k=v"};
  FakeWindow window;

  void Run(const std::string& script, const std::string& page = "<a href=x>") {
    result = myglobal::MG_ScriptGetSource(page, "http://site/page", fileName, script,
                                          sourceGetCheck, splitNo, "http://site/orig", container,
                                          "http://site/final", headerCheck, formText, cookies,
                                          cookie, referer, &window, comment);
  }
};

TEST_F(URLTranslationRunnerTest, PageStageRunsTheNamedStageOnThePage) {
  AddScript("one.usc", {"Print \"stage1\"", "Print \"wrong row\""});
  AddScript("Two.usc",
            {"Print \"stage1\"",
             "Print S_Source + \"|\" + S_SourceURL + \"|\" + S_SourceRedirectURL + \"|\" + "
             "S_OriginalURL + \"|\" + S_Container + S_Cookie + S_Referer + S_Comment + \"|\" + "
             "Input(\"GetURL\") + Str(S_SplitNo)\n"
             "S_SourceGetCheck = True\nS_SplitNo = 3\nS_Container = \"c-out\"\n"
             "S_DownloadFileName = \"name\"\nS_SplitDownload = 2\nMS_WindowCookieRedim -1\n"});
  AddScript("two.usc", {"", "Print \"second row of the same name\""});
  PageStage p;
  p.Run("two.USC");
  EXPECT_EQ(p.result,
            "<a href=x>|http://site/page|http://site/final|http://site/orig|c-ink-inr-inm-in|"
            "http://site/page0");
  EXPECT_TRUE(p.sourceGetCheck);
  EXPECT_EQ(p.splitNo, 3);
  EXPECT_EQ(p.container, "c-out");
  EXPECT_EQ(p.fileName, "name");
  EXPECT_TRUE(p.cookies.empty());  // the stage removed every window cookie
  EXPECT_TRUE(p.window.splitBox);
}

TEST_F(URLTranslationRunnerTest, PageStageThatRunsNothing) {
  AddScript("a.usc", {"Print \"stage1\"", ""});
  std::vector<std::string> boxes;
  pf::ScopedMsgBoxSink sink([&](const std::string& text) { boxes.push_back(text); });
  struct Case {
    std::string script;
    int32_t splitNo;
    std::string result;
    Lines boxes;
  };
  const Case cases[] = {
      {"missing.usc", 2, "http://site/page", {}},
      {"a.usc", 2, "http://site/page", {}},               // an empty stage
      {"a.usc", 0, "http://site/page", {}},               // the name column never runs
      {"a.usc", 11, "", {"Error <MG_ScriptGetSource>"}},  // no such column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script + " " + std::to_string(c.splitNo));
    boxes.clear();
    PageStage p;
    p.splitNo = c.splitNo;
    p.Run(c.script);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(p.fileName, "keep-name");
    if (c.boxes.empty()) {
      EXPECT_FALSE(p.sourceGetCheck);
      EXPECT_EQ(p.splitNo, 0);
      EXPECT_EQ(p.formText, "");
      EXPECT_EQ(p.container + p.cookie + p.referer + p.comment, "c-ink-inr-inm-in");
      EXPECT_TRUE(p.headerCheck);
      EXPECT_EQ(p.cookies, Lines{"u\x01k=v"});
    }
  }
}

TEST_F(URLTranslationRunnerTest, PageStageThatDoesNotCompilePrintsNothing) {
  AddScript("a.usc", {"Print \"stage1\"", "If Then Else\n"});
  PageStage p;
  p.Run("a.usc");
  EXPECT_EQ(p.result, "");
  EXPECT_EQ(ErrorLogMessages().size(), 1u);
}

}  // namespace
