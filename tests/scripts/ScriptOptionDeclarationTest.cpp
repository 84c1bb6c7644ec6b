#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripts/ScriptOptionDeclaration.h"

namespace {

using Rows = std::vector<std::string>;

std::string Describe(const std::vector<ScriptOptionItem>& items) {
  std::string out;
  for (const ScriptOptionItem& o : items) {
    out += std::string(1, o.kind) + std::to_string(o.slot) + "@" + std::to_string(o.x) + "," +
           std::to_string(o.y) + "/" + std::to_string(o.w) + "x" + std::to_string(o.h) + "[" +
           o.text + "|" + o.flag + "|" + o.help + "] ";
  }
  return out;
}

TEST(ScriptOptionSpecTest, DeclarationsReadAsTheGrammarSays) {
  struct Case {
    const char* spec;
    const char* items;
  } cases[] = {
      {"S0:0,2:60,20:Quality;P0:64,0:120,20:low,middle,high::Picture quality;"
       "C1:0,28:200,20:,Keep source names;T2:64,54:120,22::1:Password for the site",
       "S0@0,2/60x20[Quality||] P0@64,0/120x20[low,middle,high||Picture quality] "
       "C1@0,28/200x20[,Keep source names||] T2@64,54/120x22[|1|Password for the site] "},
      {"P0:1,2:3,4:a", ""},                   // no ";": nothing declared
      {"P0:1,2:3,4:a;", "P0@1,2/3x4[a||] "},  // the same item followed by ";"
      {"P0;S1:5;P7:1,1:1,1;C0:1,1:1,1:x", "P0@0,0/0x0[||] S1@5,0/0x0[||] "},  // slot 7 ends it
      {"PA:1,1:2,2;", "P0@1,1/2x2[||] "},                // a letter slot byte is slot 0
      {"t3:-5,x:7:v:1:h:more;", "T3@-5,0/7x0[v|1|h] "},  // lower-case kind, bad numbers
      {"X0:1,1:1,1;Q2;", ""},                            // other kinds declare nothing
      {"P0:1,1:1,1:a;P0:2,2:2,2:b;", "P0@1,1/1x1[a||] P0@2,2/2x2[b||] "},  // the later wins
      {";", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ParseScriptOptionSpec(c.spec)), c.items) << c.spec;
  }
}

TEST(ScriptOptionSpecTest, PopupRowsAndCheckBoxCaptions) {
  EXPECT_EQ(ScriptOptionPopupRows("low,middle,high"), (Rows{"low", "middle", "high"}));
  EXPECT_EQ(ScriptOptionPopupRows(""), Rows{""});
  EXPECT_EQ(ScriptOptionPopupRows("a,,"), (Rows{"a", "", ""}));
  struct Case {
    const char* text;
    const char* caption;
    bool ticked;
  } cases[] = {
      {",Keep source names", "Keep source names", false},
      {"Whole text", "Whole text", true},
      {"On,ignored", "On", true},
      {",mid,rest", "mid", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    const ScriptOptionCheck check = ScriptOptionCheckDefault(c.text);
    EXPECT_EQ(check.caption, c.caption) << c.text;
    EXPECT_EQ(check.ticked, c.ticked) << c.text;
  }
}

TEST(ScriptOptionSpecTest, HeaderLinesGiveNameDescriptionAndDeclaration) {
  struct Case {
    const char* file;
    const char* name;
    const char* description;
    const char* spec;
  } cases[] = {
      {"'TR;Sample links\r'Rewrites the links.\r'any comment\r'//'S0:0,2:60,20:Q;\rcode",
       "Sample links", "Rewrites the links.", "S0:0,2:60,20:Q;"},
      {"", "", "", ""},
      {"'no field\r'd\rcode;P0;\r'//'P0;", "", "d", ""},  // code ends the scan
      {"'a;b;c\r'd\r'//x\r'//'P1;", "b", "d", "P1;"},     // "'//x" is a comment
      {"'a;b\r'd\r\r'//'P1;", "b", "d", ""},              // an empty line ends it too
      {"'a;b\n'd", "b", "d", ""},
  };
  for (const Case& c : cases) {
    const ScriptListing l = ReadScriptListing(c.file);
    EXPECT_EQ(l.name, c.name) << c.file;
    EXPECT_EQ(l.description, c.description) << c.file;
    EXPECT_EQ(l.spec, c.spec) << c.file;
  }
}

}  // namespace
