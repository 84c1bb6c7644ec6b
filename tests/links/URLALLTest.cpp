/*
 * Checks how links are pulled out of a page's bytes, from single values up to whole pages.
 * PageBase resolves one attribute value against the page address; MG_URLlink and MG_linkfile
 * append the links of a page to a list the caller passes in, and MG_linklist removes duplicates
 * and foreign hosts from such a list. The extraction tests steer all this through the global
 * settings in myglobal::Pref and through one state object, whose host and stop flag carry over
 * from call to call. The last test covers the normalisers, which rewrite chosen words in place
 * without changing the length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/myglobal.h"
#include "links/PageBase.h"
#include "links/URLALL.h"
#include "prefs/Pref.h"

namespace {

using Strings = std::vector<std::string>;

// Reads a test page as raw bytes; binary mode matters because the expected links are compared byte
// for byte. The root folder comes from the environment variable, or is the current directory when
// that is unset. A file that cannot be opened fails the test through EXPECT_TRUE, but the function
// still returns, with an empty string.
std::string Fixture(const std::string& name) {
  const char* source = std::getenv("QUORVIN_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/links/data/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One row of the table below: a page address, an attribute value found on it, and the expected
// link. An empty optional means that the value must give no link at all.
struct Resolution {
  std::string page, value;
  std::optional<std::string> link;
};

TEST(PageBase, HrefAndFrameValues) {
  const std::string p = "http://H/D1/D2/P.html";
  const std::string s = "https://H/D1/P.html";
  const std::vector<Resolution> cases = {
      {p, "/x", "http://H/x"},
      {p, "./x.html", "http://H/D1/D2/x.html"},
      {p, "../x.html", "http://H/D1/x.html"},
      {p, "../../x.html", "http://H/x.html"},
      {p, "../a/../x.html", "http://H/a/x.html"},
      {p, "../../../../x.html", "http://H/x.html"},  // above the host: stays at the root
      {p, "//cdn.example/x.js", "http://cdn.example/x.js"},
      {p, "//", std::nullopt},
      {p, "///x", std::nullopt},
      {p, ".x.html", std::nullopt},
      {p, "..", std::nullopt},
      {p, "HTTP://H2/x", "HTTP://H2/x"},
      {p, "https://H/x", std::nullopt},
      {p, "MailTo:a@b", std::nullopt},
      {p, "ftp://f/x", std::nullopt},
      {p, "?q=1", "http://H/D1/D2/?q=1"},
      {p, "#top", "http://H/D1/D2/#top"},
      {p, "", std::nullopt},
      {"http://H/P.html", "../x.html", std::nullopt},
      {"http://H/P.html", "./x.html", "http://H/x.html"},
      {"http://H/P.html", "././x.html", "http://H/./x.html"},
      {"http://H/D1", "x", "http://H/x"},
      {"http://H", "x", "http://H/x"},
      {"http://H/D1/p.cgi?a=b/c", "x", "http://H/D1/p.cgi?a=b/x"},
      // An https page resolves against its own scheme.
      {s, "x.html", "https://H/D1/x.html"},
      {s, "/y", "https://H/y"},
      {s, "//c.example/z", "https://c.example/z"},
      {s, "../q", "https://H/q"},
      {s, "../../q", "https://H/q"},
      {"HTTPS://H/", "a", "https://H/a"},
  };
  for (const Resolution& c : cases)
    EXPECT_EQ(links::PageBase(c.page).ResolveHref(c.value), c.link) << c.page << " + " << c.value;
}

TEST(PageBase, SrcValues) {
  const links::PageBase base("http://H/D1/P.html");
  struct Case {
    std::string value;
    bool sameHost;
    std::optional<std::string> link;
  };
  const std::vector<Case> cases = {
      {"http://H/x.gif", true, "http://H/x.gif"},
      {"http://h/x.gif", true, "http://h/x.gif"},
      {"http://H2/y.gif", true, std::nullopt},
      {"http://H2/y.gif", false, "http://H2/y.gif"},
      {"//H2/y.gif", true, std::nullopt},
      {"//H2/y.gif", false, "http://H2/y.gif"},
      {".hidden.gif", true, "http://H/D1/.hidden.gif"},
      {"a.gif#x", true, "http://H/D1/a.gif#x"},
      {"/i.gif", true, "http://H/i.gif"},
      {"../i.gif", true, "http://H/i.gif"},
      {"https://H/i.gif", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(base.ResolveSrc(c.value, c.sameHost, "H"), c.link) << c.value << c.sameHost;
}

// Runs the extraction with every check switched on. The settings are global, so they are put back
// to their defaults both before and after each test; otherwise a value changed in one test would
// leak into the next.
class Extraction : public ::testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    myglobal::Pref.HrefCheck = 1;
    myglobal::Pref.SrcCheck = 1;
    myglobal::Pref.Chofuku = 1;
    // With 2 the links to other hosts stay in the list; with 1 they are dropped. Tests that need
    // the filter set 1 themselves.
    myglobal::Pref.SameHostCheck = 2;
    myglobal::Pref.ErrorLogCheck = 1;
    myglobal::g_ErrorLog.clear();
    // True means that the extraction may go on, and false means that it has been stopped, the
    // reverse of what the name suggests.
    state.g_stop = true;
  }
  void TearDown() override { myglobal::Pref = prefa{}; }

  // Runs both passes on one list in a fixed order. The expected lists depend on it: what
  // MG_linkfile adds comes after the links of MG_URLlink.
  Strings Both(const std::string& page, const std::string& url) {
    Strings links;
    URLALL::MG_URLlink(page, url, "", links, state);
    URLALL::MG_linkfile(page, url, "", links, state);
    return links;
  }

  URLALL::Extraction state;
};

TEST_F(Extraction, APageOfLinks) {
  const Strings want = {"http://H/base/",         "http://H/D1/a.html",
                        "http://H/D1/b.html",     "http://H/D1/c.html",
                        "http://H/D1/t",          "http://H/D1/d.html",
                        "http://H/root.html?q=1", "http://cdn.example/lib.js",
                        "http://H/top.html",      "http://H/D1/javascript:go()",
                        "HTTP://H2/abs.html",     "http://H/D1/",
                        "http://H/D1/w.html",     "http://H/D1/f.html",
                        "http://H/D1/pic.gif",    "http://H2/other.gif",
                        "http://H/D1/strip.gif#x"};
  EXPECT_EQ(Both(Fixture("links.html"), "http://H/D1/P.html"), want);
  EXPECT_EQ(state.g_host, "H");

  Strings secure;
  for (const std::string& link : want)
    secure.push_back(link.rfind("http://H/D1/", 0) == 0 || link == "http://H/root.html?q=1" ||
                             link == "http://H/top.html" || link == "http://cdn.example/lib.js"
                         ? "https://" + link.substr(7)
                         : link);
  EXPECT_EQ(Both(Fixture("links.html"), "https://H/D1/P.html"), secure);

  // Restricting to the page's own host removes three of the seventeen links, the one to
  // cdn.example and the two to H2, and leaves the order of the rest alone.
  myglobal::Pref.SameHostCheck = 1;
  const Strings own = {
      "http://H/base/",         "http://H/D1/a.html",     "http://H/D1/b.html",
      "http://H/D1/c.html",     "http://H/D1/t",          "http://H/D1/d.html",
      "http://H/root.html?q=1", "http://H/top.html",      "http://H/D1/javascript:go()",
      "http://H/D1/",           "http://H/D1/w.html",     "http://H/D1/f.html",
      "http://H/D1/pic.gif",    "http://H/D1/strip.gif#x"};
  EXPECT_EQ(Both(Fixture("links.html"), "http://H/D1/P.html"), own);
  EXPECT_EQ(myglobal::g_ErrorLog, "");
}

TEST_F(Extraction, AFramesetPage) {
  myglobal::Pref.SrcCheck = 0;
  Strings links;
  // With the src check off, the frame addresses still appear, so they come from MG_URLlink and not
  // from the src pass.
  URLALL::MG_URLlink(Fixture("frameset.html"), "http://H/D1/F.html", "", links, state);
  EXPECT_EQ(links, (Strings{"http://H/D1/a.html", "http://H/b.html", "http://H/src/c.html",
                            "http://H/c.html", "http://H/D1/d.cgi?x=1"}));
  myglobal::Pref.SrcCheck = 1;
  EXPECT_EQ(
      Both(Fixture("frameset.html"), "http://H/D1/F.html"),
      (Strings{"http://H/D1/a.html", "http://H/b.html", "http://H/src/c.html", "http://H/c.html",
               "http://H/D1/d.cgi?x=1", "http://H/", "http://H/D1/d.cgi?x=1,y"}));
}

TEST_F(Extraction, AShiftJisPageKeepsItsBytes) {
  // In Shift_JIS the second byte of a character may be an ASCII code, here "{" and the backslash.
  // Both must come through as part of the name, neither converted nor taken for punctuation.
  EXPECT_EQ(Both(Fixture("sjis.html"), "http://H/D1/P.html"),
            (Strings{"http://H/D1/\x93\xfa\x96{.html", "http://H/D1/\x83\\.gif"}));
}

TEST_F(Extraction, ValueRules) {
  struct Case {
    std::string tag;
    Strings want;
  };
  // Several results follow from the normalisers running before the value is cut out. A single
  // quote becomes a double quote, so "it's.html" ends after "it", and "/Frame/" comes out as
  // "/frame/". A value of one character gives no link, while two characters are enough.
  const std::vector<Case> cases = {
      {"<a href=a>", {}},
      {"<a href=ab>", {"http://H/ab"}},
      {"<a href=\"/href/x\">", {"http://H/"}},
      {"<a href=\"it's.html\">", {"http://H/it"}},
      {"<a href=\"a.html\" TARGET=\"x\">", {"http://H/a.html"}},
      {"<a href=\"/Frame/x.html\">", {"http://H/frame/x.html"}},
      {"<a\nhref\n=\"x.html\">", {"http://H/x.html"}},
      {"<a href=\" spaced.html \">", {"http://H/spaced.html"}},
      {"<img SRC=\"javascript:x()\"><img src=javascript:y()>", {"http://H/javascript:y()"}},
      // The lowered "src" inside the value starts a new attribute, as "href" does.
      {"<img src=\"/IMG/SRC.gif\">", {"http://H/IMG/"}},
      {"<p>no links</p>", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Both(c.tag, "http://H/P.html"), c.want) << c.tag;
}

TEST_F(Extraction, SettingsAndAStoppedExtraction) {
  myglobal::Pref.HrefCheck = 0;
  myglobal::Pref.SrcCheck = 0;
  state.g_host = "before";
  // The fragment shows whether the list was touched: with both checks off it must survive, and so
  // must the old host in the state.
  Strings links{"http://x/a#b"};
  URLALL::MG_URLlink("<a href=y>", "http://H/P.html", "", links, state);
  URLALL::MG_linkfile("<img src=z.gif>", "http://H/P.html", "", links, state);
  EXPECT_EQ(links, Strings{"http://x/a#b"});
  EXPECT_EQ(state.g_host, "before");

  // A page without links still cuts fragments and finishes the list passed in.
  myglobal::Pref.HrefCheck = 1;
  // Once "#b" is cut, the two entries differ only in case and count as duplicates, so the first
  // spelling remains.
  links = {"http://x/a#b", "HTTP://X/A"};
  URLALL::MG_URLlink("<p>nothing</p>", "http://H/P.html", "", links, state);
  EXPECT_EQ(links, Strings{"http://x/a"});

  // A stopped extraction appends nothing and leaves the list unfinished.
  state.g_stop = false;
  // The src check goes back on so that the stop flag alone is what holds MG_linkfile back.
  myglobal::Pref.SrcCheck = 1;
  links = {"http://x/a#b"};
  URLALL::MG_URLlink("<a href=y.html>", "http://H/P.html", "", links, state);
  URLALL::MG_linkfile("<img src=z.gif>", "http://H/P.html", "", links, state);
  EXPECT_EQ(links, Strings{"http://x/a#b"});
}

TEST_F(Extraction, ListFinishing) {
  // MG_linklist filters against the host in the state, so the test sets it by hand in place of an
  // extraction.
  state.g_host = "H";
  Strings links;
  URLALL::MG_linklist(links, state);
  EXPECT_TRUE(links.empty());
  links = {"http://H/a",      "http://H/A", "http://h/b", "http://H2/c",
           "http://H:8080/d", "nohost",     "http://H/e"};
  Strings all = links;
  all.erase(all.begin() + 1);
  Strings copy = links;
  URLALL::MG_linklist(copy, state);
  EXPECT_EQ(copy, all);  // SameHostCheck 2
  myglobal::Pref.SameHostCheck = 1;
  copy = links;
  URLALL::MG_linklist(copy, state);
  // The host comparison ignores case, so "h" stays. "H:8080" is dropped because the port counts as
  // part of the host, and "nohost" because it has none to match.
  EXPECT_EQ(copy, (Strings{"http://H/a", "http://h/b", "http://H/e"}));
  // Stopped: the duplicates go, the host filter does not run.
  state.g_stop = false;
  copy = links;
  URLALL::MG_linklist(copy, state);
  EXPECT_EQ(copy, all);
}

TEST(Normalisers, RewriteAsciiOnlyAndKeepEveryByte) {
  struct Case {
    std::string (*fn)(std::string_view);
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {URLALL::MP_RegEX_href, "A HREF= Href", "A href= href"},
      {URLALL::MP_RegEX_frame, "<IFRAME><FrameSet>", "<Iframe><frameSet>"},
      {URLALL::MP_RegEX_src, "ImgSrc SRC", "Imgsrc src"},
      {URLALL::MP_RegEX_BR, "<Br><BR>JAVASCRIPT:", "<br><br>javascript:"},
      {URLALL::MP_RegEX_SingleQ, "href='a'", "href=\"a\""},
      {URLALL::MP_RegEX_src, "plain text", "plain text"},
      // The long s and the Kelvin sign are no ASCII letters: case-blind Unicode matching
      // would fold them and shift every later byte.
      {URLALL::MP_RegEX_src, "\xC5\xBFRC", "\xC5\xBFRC"},
      {URLALL::MP_RegEX_BR,
       "JAVA\xC5\xBF"
       "CRIPT:",
       "JAVA\xC5\xBF"
       "CRIPT:"},
      {URLALL::MP_RegEX_href, "HRE\xE2\x84\xAA", "HRE\xE2\x84\xAA"},
      {URLALL::MP_RegEX_src, "\x82SRC\x83\x5C", "\x82src\x83\x5C"},
  };
  for (const Case& c : cases) {
    const std::string got = c.fn(c.in);
    EXPECT_EQ(got, c.out) << c.in;
    // Equal length means that a position in the rewritten text is the same position in the input.
    EXPECT_EQ(got.size(), c.in.size());
  }
}

}  // namespace
