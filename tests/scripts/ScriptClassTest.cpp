/*
 * These tests run script snippets through the real script host and compare what was printed, and
 * they also call the context's static helpers directly from C++. A script reads and writes its
 * variables in a ScriptClass object that the test owns, so the test can fill the object before a
 * run and inspect it afterwards. Some tests also depend on process-wide state: the error log, the
 * debug preference, the log window flag and the window factory. Where a test expects an exact list
 * of log messages after earlier runs, it clears the log first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LogWindowBase.h"
#include "app/myglobal.h"
#include "platform/text/Converter.h"
#include "scripts/ScriptClass.h"
#include "scripts/ScriptStage.h"
#include "scripts/ScriptTestSupport.h"
#include "scripts/URLTranslationScript.h"

namespace {

using pf::ScriptValue;
using pf::TextEncoding;
using scripts_test::ScriptFixture;
using Lines = std::vector<std::string>;

class ScriptClassTest : public ScriptFixture {
 protected:
  // Runs `source` with `context` and gives what it printed last.
  static std::string RunWith(ScriptClass& context, const std::string& source) {
    // A new host for each run means no earlier output can pass for this run's result. The context
    // is only lent by address, so it must outlive Run, and whatever the script stored in it can
    // still be read after the host is gone.
    URLTranslationScript host;
    host.Context = &context;
    host.Source = source;
    host.Run();
    return host.outS;
  }
};

TEST(ScriptClassUrlTest, ConvertURLPath) {
  const std::string base = "http://h/d/p.html";
  struct Case {
    std::string base, path, result;
  } cases[] = {
      {base, "n.zip", "http://h/d/n.zip"},
      {base, "./n.zip", "http://h/d/n.zip"},
      {base, "../n.zip", "http://h/n.zip"},
      {base, "/n.zip", "http://h/n.zip"},
      {base, "//x/n.zip", "http://h//x/n.zip"},  // the page's host is kept
      {base, ".hidden", "http://h/d/.hidden"},
      {base, "HTTP://other/a", "HTTP://other/a"},
      {base, "Https://other/a", "Https://other/a"},
      {base, "mailto:x@h", "http://h/d/mailto:x@h"},  // only http and https are absolute
      {"http://h/d/", "n.zip", "http://h/d/n.zip"},
      {"https://h/a/b/c/p", "../../n", "https://h/a/n"},
      // As a browser resolves them: the page's query and fragment are not part of its path,
      // a query or fragment alone stays on the page, and "../" stops at the host.
      {"http://127.0.0.1/index.html", "../img/x.jpg", "http://127.0.0.1/img/x.jpg"},
      {"http://127.0.0.1", "n.jpg", "http://127.0.0.1/n.jpg"},
      {"http://h/a/view.php?p=1/2", "n.jpg", "http://h/a/n.jpg"},
      {"http://h/a/p.html#s/t", "n.jpg", "http://h/a/n.jpg"},
      {"http://h/a/list.php?page=1", "?page=2", "http://h/a/list.php?page=2"},
      {base, "#top", "http://h/d/p.html#top"},
      {"http://h", "../../n", "http://h/n"},
      {base, "a/./b/../n", "http://h/d/a/n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptClass::MS_ConvertURLPath(c.base, c.path), c.result) << c.base << " " << c.path;
  }
}

// Names are limited to 250 bytes, and a cut never leaves part of a character. With 249 letters and
// a character of three bytes, the name is 252 bytes long, and a cut at 250 would keep one stray
// byte, so all of the character goes. With 247 letters, the character and "b", the cut at 250
// falls right behind the character, yet the character is dropped as well.
TEST(ScriptClassTextTest, FileName) {
  const std::string e = "\xE3\x81\x82";  // a character of three bytes
  struct Case {
    // Some expected names are written as several adjacent literals because a hexadecimal escape
    // takes in every hex digit that follows it. Joined to the next piece, "\x9A" and "b" would be
    // read as one escape.
    std::string name, result;
  } cases[] = {
      {"  a:b/c.txt \t",
       "a\xEF\xBC\x9A"
       "b\xEF\xBC\x8F"
       "c.txt"},
      {".profile", "profile"},
      {"..two", ".two"},
      {" .x", "x"},  // trimmed first, then the dot
      {"", ""},
      {std::string(251, 'a'), std::string(250, 'a')},
      {std::string(250, 'a'), std::string(250, 'a')},
      {std::string(249, 'a') + e, std::string(249, 'a')},        // cut inside the character
      {std::string(247, 'a') + e + "b", std::string(247, 'a')},  // cut just after it
      {std::string(247, 'a') + e, std::string(247, 'a') + e},    // 250 bytes: no cut
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptClass::MS_FileName(c.name), c.result) << c.name;
}

TEST(ScriptClassTextTest, Fields) {
  // Two separators in a row enclose an empty field, so "a,b,,d" has four fields, not three. Fields
  // are numbered from 1. An empty result is therefore ambiguous: field 3 exists and is empty,
  // while field 5 is past the end.
  EXPECT_EQ(ScriptClass::MS_CountFieldsB("a,b,,d", ","), 4);
  EXPECT_EQ(ScriptClass::MS_NthFieldB("a,b,,d", ",", 3), "");
  EXPECT_EQ(ScriptClass::MS_NthFieldB("a,b,,d", ",", 4), "d");
  EXPECT_EQ(ScriptClass::MS_NthFieldB("a,b,,d", ",", 5), "");
  EXPECT_EQ(ScriptClass::MS_NthFieldB("aXbxc", "x", 2), "c");  // bytes, case counts
}

// A loop over every link of a large page walks it about once, not once per call.
TEST_F(ScriptClassTest, FieldLoopsOverAPageSearchItOnce) {
  // The page holds 40,000 links, so splitting it at href=" gives 40,001 fields. Field 1 is the
  // text before the first link, which is why the script starts at 2 and goes round exactly 40,000
  // times. The last field begins with /f39999.jpg, and the inner call cuts it at the closing
  // quote.
  std::string page;
  for (int i = 0; i < 40'000; ++i) page += "<a href=\"/f" + std::to_string(i) + ".jpg\">x</a>\n";
  ScriptClass context;
  context.S_Source = ScriptValue(page, TextEncoding::UTF8);
  const std::string result =
      RunWith(context,
              "Dim n As Integer = 0\n"
              "Dim last As String\n"
              "Dim i As Integer = 2\n"
              "While i <= MS_CountFieldsB(S_Source, \"href=\"\"\")\n"
              "  last = MS_NthFieldB(MS_NthFieldB(S_Source, \"href=\"\"\", i), \"\"\"\", 1)\n"
              "  n = n + 1\n"
              "  i = i + 1\n"
              "Wend\n"
              "Print Str(n) & \" \" & last\n");
  EXPECT_EQ(result, "40000 /f39999.jpg");
  // The bound counts bytes walked rather than time, so the result does not depend on the speed of
  // the machine. The script asks for the field count on every turn of the loop, and restarting
  // from the top each time would walk tens of thousands of page lengths instead of fewer than
  // three.
  EXPECT_LT(context.FieldCursors().BytesWalked(), 3 * page.size());
}

TEST(ScriptClassTextTest, Encodings) {
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本
  const std::string sjis = pf::ConvertEncoding(utf8, pf::Encodings::UTF8, pf::Encodings::ShiftJIS);
  const std::string euc = pf::ConvertEncoding(utf8, pf::Encodings::UTF8, pf::Encodings::EUCJP);
  const std::string utf16 = pf::ConvertEncoding(utf8, pf::Encodings::UTF8, pf::Encodings::UTF16);
  // The bytes are Shift_JIS but the tag says UTF-8. A right result below therefore shows that the
  // encoding named in the call is used and not the tag the value carries.
  const ScriptValue sjisAsUtf8(sjis, TextEncoding::UTF8);

  // Both spellings must work, as the letter case of the name does not count. The result is tagged
  // UTF-8 as well as converted.
  for (const char* name : {"ShiftJIS", "shiftjis"}) {
    ScriptValue v = ScriptClass::MS_ConvertEncoding(sjisAsUtf8, name);
    EXPECT_EQ(v.Text(), utf8) << name;
    EXPECT_EQ(v.Encoding(), TextEncoding::UTF8);
  }
  EXPECT_EQ(ScriptClass::MS_ConvertEncoding(ScriptValue(euc), "EUC_JP").Text(), utf8);
  EXPECT_EQ(ScriptClass::MS_ConvertEncoding(ScriptValue(utf16), "UTF16").Text(), utf8);
  // An unknown name keeps the text's own tag.
  EXPECT_EQ(ScriptClass::MS_ConvertEncoding(ScriptValue(sjis, TextEncoding::ShiftJIS), "x").Text(),
            utf8);

  // Defining an encoding changes the tag and leaves the bytes alone, which is why the text is
  // compared with the unconverted Shift_JIS bytes each time. Names are matched without regard to
  // letter case. "UTF16" and the spelling "Shift_JIS" end up with no tag here, although
  // MS_ConvertEncoding accepts "UTF16" and the Internet text method accepts "Shift_JIS".
  struct Mark {
    const char* name;
    TextEncoding tag;
  } marks[] = {{"UTF8", TextEncoding::UTF8},
               {"shiftJIS", TextEncoding::ShiftJIS},
               {"euc_jp", TextEncoding::EUCJP},
               {"UTF16", TextEncoding::None},
               {"Shift_JIS", TextEncoding::None}};
  for (const Mark& m : marks) {
    ScriptValue v = ScriptClass::MS_DefineEncoding(sjisAsUtf8, m.name);
    EXPECT_EQ(v.Encoding(), m.tag) << m.name;
    EXPECT_EQ(v.Text(), sjis);
  }

  EXPECT_EQ(ScriptClass::MS_ConvertInternetTextEncodingToUTF8(sjisAsUtf8, "Shift_JIS").Text(),
            utf8);
  EXPECT_EQ(ScriptClass::MS_ConvertInternetTextEncodingToUTF8(ScriptValue(euc), "euc-jp").Text(),
            utf8);
  // A charset name that is not known gives the bytes back unchanged instead of an empty text or an
  // error.
  EXPECT_EQ(ScriptClass::MS_ConvertInternetTextEncodingToUTF8(sjisAsUtf8, "no-such").Text(), sjis);
}

TEST_F(ScriptClassTest, PropertiesAreTheScriptsVariables) {
  ScriptClass context;
  context.S_OriginalURL = "http://in/";
  context.S_Source = ScriptValue(std::string("page"), TextEncoding::UTF8);
  // The entry is a URL, a byte of value 1 and the cookie text. The escape ends before "k" because
  // that is not a hex digit.
  context.S_WindowCookie = pf::ScriptArray::FromStrings({"http://a/\x01k=v"});
  // The script assigns nearly every variable, so a name that the compiler does not know would stop
  // the whole script. The last line reads back values set from C++. The cookie array starts with
  // one entry and gains one by Append, so its upper bound is 1 and the output ends in "page1".
  const std::string out = RunWith(context, R"(
S_outURL = "o"
S_ZeroCheck = True
S_SourceGetCheck = True
S_DownloadFileName = "f"
S_ScriptCheck = True
S_SplitNo = 3
S_SourceURL = "s"
S_Container = "c"
S_inURL = "i"
S_SourceRedirectURL = "r"
S_HeaderCheck = True
S_FormText = "q=1"
S_Cookie = "k"
S_DownloadInterval = 5
S_Referer = "ref"
S_SplitDownload = 2
S_DebugHTTPLog = True
S_DebugSource = True
S_Comment = "note"
S_URLList.Append "u"
S_WindowCookie.Append "x"
Print S_OriginalURL + S_Source + Str(Ubound(S_WindowCookie))
)");
  // Checked first and fatally, since after a compile error every comparison below would fail and
  // hide the message that explains it.
  ASSERT_TRUE(myglobal::g_ErrorLog.empty()) << myglobal::g_ErrorLog;
  EXPECT_EQ(out, "http://in/page1");
  EXPECT_EQ(context.S_outURL, "o");
  EXPECT_TRUE(context.S_ZeroCheck && context.S_SourceGetCheck && context.S_ScriptCheck);
  EXPECT_TRUE(context.S_HeaderCheck && context.S_DebugHTTPLog && context.S_DebugSource);
  EXPECT_EQ(context.S_DownloadFileName, "f");
  EXPECT_EQ(context.S_SplitNo, 3);
  // Each variable was given a different text, so joining them in a fixed order exposes two that
  // were swapped: "s", "c", "i", "r", "q=1" and "k" give "scirq=1k".
  EXPECT_EQ(context.S_SourceURL + context.S_Container + context.S_inURL +
                context.S_SourceRedirectURL + context.S_FormText + context.S_Cookie,
            "scirq=1k");
  EXPECT_EQ(context.S_DownloadInterval, 5);
  EXPECT_EQ(context.S_Referer, "ref");
  EXPECT_EQ(context.S_SplitDownload, 2);
  EXPECT_EQ(context.S_Comment, "note");
  // The test never assigns this list, so a new context must already hold an array that the script
  // can append to.
  EXPECT_EQ(context.S_URLList->Strings(), Lines{"u"});
  EXPECT_EQ(context.S_WindowCookie->Strings(), (Lines{"http://a/\x01k=v", "x"}));
}

TEST_F(ScriptClassTest, WindowCookieArrayBounds) {
  ScriptClass context;
  context.S_WindowCookie = pf::ScriptArray::FromStrings({"c0", "c1", "c2"});
  // Reading or removing at index 5 of three entries is tolerated: the read gives an empty text and
  // the removal does nothing, so the upper bound stays 2. Removing index 1 moves "c2" down into
  // its place. The last write then replaces "c0".
  EXPECT_EQ(RunWith(context, R"(
Dim r As String = "[" + MS_WindowCookie(5) + "]"
MS_WindowCookieRemove 5
r = r + Str(MS_WindowCookieUbound)
MS_WindowCookieRemove 1
r = r + MS_WindowCookie(1)
MS_WindowCookie 0, "new"
r = r + MS_WindowCookie(0)
Print r
)"),
            "[]2c2new");
  EXPECT_EQ(context.S_WindowCookie->Strings(), (Lines{"new", "c2"}));

  // The array is still the one from the run above. A bound of -1 empties it, and the append then
  // makes "a" entry 0. Growing the bound to 2 keeps "a" and fills the two new places with empty
  // texts.
  EXPECT_EQ(RunWith(context, R"(
MS_WindowCookieRedim -1
Dim r As String = Str(MS_WindowCookieUbound)
MS_WindowCookieAppend "a"
MS_WindowCookieRedim 2
Print r + MS_WindowCookie(0) + Str(MS_WindowCookieUbound)
)"),
            "-1a2");
  EXPECT_EQ(context.S_WindowCookie->Strings(), (Lines{"a", "", ""}));
  EXPECT_TRUE(myglobal::g_ErrorLog.empty());

  // Below 0, and above the upper bound when written, the run ends with a run-time error.
  struct Case {
    std::string call;
  } failing[] = {{"Print MS_WindowCookie(-1)"},
                 {"MS_WindowCookieRemove -1"},
                 {"MS_WindowCookie 3, \"x\""},
                 {"MS_WindowCookie -1, \"x\""},
                 {"MS_WindowCookieRedim 2000000000"}};
  for (const Case& c : failing) {
    // Cleared on every turn because the comparison below expects exactly one message.
    myglobal::g_ErrorLog.clear();
    EXPECT_EQ(RunWith(context, "Print \"before\"\r" + c.call + "\rPrint \"after\""), "before")
        << c.call;
    EXPECT_EQ(ErrorLogMessages(),
              Lines{"Script Compiler Error - Line No.2 :   URLTranslationScript RuntimeError"})
        << c.call;
  }
}

TEST_F(ScriptClassTest, MethodsReachedFromAScript) {
  // Each row is an expression as a script would write it, which tests the binding to the script
  // language as well as the method. Rows for similar methods show how they differ: MS_DecodeURL
  // keeps "+", while MS_DecodeURL2 turns it into a space. MS_EncodeURL leaves "/" alone,
  // MS_EncodeURL2 writes it as "%2F", and MS_EncodeURL3 writes a space as "+". MS_CountFieldsB
  // gives a number, hence the Str around it.
  struct Case {
    std::string expression, result;
  } cases[] = {
      {"MS_DecodeEscapeHTML(\"&lt;a&gt;&amp;\")", "<a>&"},
      {"MS_NthFieldB(\"a--b\", \"--\", 2)", "b"},
      {"MS_DecodeURL(\"%41%2F+\")", "A/+"},
      {"MS_EncodeURL(\"http://h/a b\")", "http://h/a%20b"},
      {"Str(MS_CountFieldsB(\"a,b\", \",\"))", "2"},
      {"MS_DecodeURL2(\"a+b%41\")", "a bA"},
      {"MS_EncodeURL2(\"a b/\")", "a%20b%2F"},
      {"MS_EncodeURL3(\"a b*~\")", "a+b*%7E"},
      {"MS_ConvertEncoding(\"abc\", \"UTF8\")", "abc"},
      {"MS_MD5(\"\")", "D41D8CD98F00B204E9800998ECF8427E"},
      {"MS_HTMLtoText(\"<head>x</head><b>a b</b>\")", "ab"},
      {"MS_FileName(\"a/b\")",
       "a\xEF\xBC\x8F"
       "b"},
      {"MS_DefineEncoding(\"abc\", \"EUC_JP\")", "abc"},
      {"MS_ConvertInternetTextEncodingToUTF8(\"abc\", \"UTF-8\")", "abc"},
      {"MS_ConvertURLPath(\"http://h/d/p\", \"../n\")", "http://h/n"},
  };
  for (const Case& c : cases) {
    ScriptClass context;
    EXPECT_EQ(RunWith(context, "Print " + c.expression), c.result) << c.expression;
  }
  EXPECT_TRUE(myglobal::g_ErrorLog.empty()) << myglobal::g_ErrorLog;
}

// A log window that keeps what reaches its free-text page.
class PrintRecordingLogWindow : public LogWindowBase {
 public:
  void MP_LogList(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&, const std::string&) override {}
  void MP_LogRead() override {}
  void MP_LogRead2() override {}
  void MP_print(const std::string& text) override { printed.push_back(text); }
  Lines printed;
};

TEST_F(ScriptClassTest, DebugOutputNeedsDebugModeAndAnOpenLogWindow) {
  // SetFactory hands back the factory it replaces. Keeping that in an object whose destructor puts
  // it back means that later tests get the normal window even when an ASSERT leaves this test
  // early.
  struct Restore {
    LogWindowBase::Factory old;
    ~Restore() { LogWindowBase::SetFactory(std::move(old)); }
  } restore{LogWindowBase::SetFactory([] { return pf::NewWindow<PrintRecordingLogWindow>(); })};
  ScriptClass context;
  const std::string script = "MS_DebugLog \"note\"\rMS_ScriptErrorLog \"bad\"";
  myglobal::Pref.Debug = 1;
  RunWith(context, script);
  EXPECT_FALSE(LogWindowBase::Open());  // the debug log never opens the window

  // Shared creates the window through the factory set above, so the cast to the recording type
  // must succeed. From here on a window exists, and only the two settings decide what reaches it.
  auto window = LogWindowBase::Shared().As<PrintRecordingLogWindow>();
  ASSERT_TRUE(window);
  // The run above was made in debug mode, so its entries are removed before the list is compared
  // with a single message.
  myglobal::g_ErrorLog.clear();
  // Two runs, each with one condition missing. With debug mode off nothing is logged anywhere.
  // With debug mode on and the window flag off, the window still gets nothing, but
  // MS_ScriptErrorLog writes to the error log. One message after both runs therefore comes from
  // the second.
  myglobal::Pref.Debug = 0;
  myglobal::g_LogwindowCheck = true;
  RunWith(context, script);
  myglobal::Pref.Debug = 1;
  myglobal::g_LogwindowCheck = false;
  RunWith(context, script);
  EXPECT_TRUE(window->printed.empty());
  EXPECT_EQ(ErrorLogMessages(), Lines{"ScriptErrorLog - bad"});  // debug mode is enough

  // With both conditions met the text arrives as a single print: a banner line and the note, each
  // ended by a carriage return.
  myglobal::g_LogwindowCheck = true;
  ScriptClass::MS_DebugLog("note");
  EXPECT_EQ(window->printed, Lines{"---DebugLog-----------------------------------\rnote\r"});
  window->Close();
}

// The example of the user guide's context section runs as it says.
TEST_F(ScriptClassTest, GuideExampleRunsBothStages) {
  const char* sourceDir = std::getenv("QUORVIN_SOURCE_DIR");
  // Has to be fatal, because building a std::string from a null pointer is undefined.
  ASSERT_NE(sourceDir, nullptr);
  std::ifstream guide(std::string(sourceDir) + "/docs/scripting.md");
  std::stringstream all;
  all << guide.rdbuf();
  const std::string doc = all.str();
  const size_t section = doc.find("## The script context");
  // If the section heading is missing, this search starts at npos and finds nothing either, so the
  // one assertion below covers both the heading and the code block.
  const size_t start = doc.find("```basic\n", section);
  ASSERT_NE(start, std::string::npos);
  // The 9 is the length of the opening fence with its language name and line break, so the text
  // cut out starts at the first line of the script.
  const size_t end = doc.find("```", start + 9);
  const std::vector<std::string> stages = ScriptStage::Cut(doc.substr(start + 9, end - start - 9));
  ASSERT_EQ(stages.size(), 2u);

  ScriptClass first;
  first.S_OriginalURL = "http://example.com/gallery/7.html";
  EXPECT_EQ(RunWith(first, stages[0]), "http://example.com/gallery/7.html");
  EXPECT_TRUE(first.S_ScriptCheck && first.S_SourceGetCheck);
  EXPECT_EQ(first.S_SplitNo, 2);

  // The second stage gets a new context, so nothing that the first stage stored is carried over
  // except what the test sets here.
  ScriptClass page;
  page.S_Source = ScriptValue(std::string("<a id=\"large\" href=\"../img/big:1.jpg\">"));
  // The host is set up by hand because RunWith has no way to pass inURL. The script's link
  // "../img/big:1.jpg" is resolved against that address: "7.html" and "gallery" are dropped and
  // "img" follows the host.
  URLTranslationScript host;
  host.Context = &page;
  host.inURL = "http://example.com/gallery/7.html";
  host.Source = stages[1];
  host.Run();
  EXPECT_EQ(host.outS, "http://example.com/img/big:1.jpg");
  // The colon stays in the URL but becomes the full-width colon in the file name, as MS_FileName
  // does it.
  EXPECT_EQ(page.S_DownloadFileName,
            "big\xEF\xBC\x9A"
            "1.jpg");
  EXPECT_TRUE(myglobal::g_ErrorLog.empty()) << myglobal::g_ErrorLog;
}

}  // namespace
