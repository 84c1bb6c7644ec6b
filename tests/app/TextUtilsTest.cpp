#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/ClipboardFilter.h"
#include "app/MD5Text.h"
#include "app/TextConversion.h"
#include "app/myNTFCF.h"
#include "prefs/Pref.h"

namespace {

struct FieldCase {
  std::string text, sep;
  int n;
  std::string field;
  int count;
};

TEST(FieldFunctions, SplitByteWise) {
  const std::vector<FieldCase> cases = {
      {"a,b,c", ",", 2, "b", 3},
      {"a,b,c", ",", 3, "c", 3},
      {"a,b,c", ",", 4, "", 3},
      {"a,b,c", ",", 0, "a,b,c", 3},
      {"a,b,c", ",", -1, "a,b,c", 3},
      {"abc", ",", 1, "abc", 1},
      {"abc", ",", 2, "", 1},
      {"", ",", 1, "", 1},
      {"", ",", 2, "", 1},
      {",a", ",", 1, "", 2},
      {",a", ",", 2, "a", 2},
      {"a,", ",", 2, "", 2},
      {"a,,b", ",", 2, "", 3},
      {"x<>y<>z", "<>", 3, "z", 3},
      {"aaa", "aa", 2, "a", 2},
      {"xay", "A", 1, "xay", 1},  // the separator's letter case counts
      {"abc", "", 1, "abc", 1},
      {"abc", "", 2, "", 1},                         // an empty separator ends
      {"\xE3\x81\x82\t\xff\t", "\t", 2, "\xff", 3},  // arbitrary bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text=" + c.text + " sep=" + c.sep + " n=" + std::to_string(c.n));
    EXPECT_EQ(myNTFCF::MG_nthField(c.text, c.sep, c.n), c.field);
    EXPECT_EQ(myNTFCF::MG_countFields(c.text, c.sep), c.count);
  }
}

TEST(CharSet, ReadsTheDeclaredName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Content-Type: text/html; charset=Shift_JIS\r", "Shift_JIS"},
      {"charset=EUC-JP>", "EUC-JP"},
      {"CHARSET=EUC-JP>", "EUC-JP"},
      {"<meta content=\"text/html; Charset=utf-8\">", "utf-8"},
      {"charset=\"utf-8\"", "utf-8"},
      {"charset='utf-8'", ""},  // an apostrophe is no opening quote
      {"charset=\"a b", "a"},   // a quoted name ends at a space
      {"charset=x y\r", "x y"},
      {"charset=utf-8; q=1\r", "utf-8; q=1"},
      {"charset=iso\n-2022-jp", "iso\n-2022-jp"},  // line feeds end nothing
      {"charset=", ""},
      {"no declaration here", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(myglobal::MG_CharSet(text), name) << text;
}

TEST(CharSet, NameIsAtMostAThousandBytesWhereverItStarts) {
  // A declaration deep in a page still yields its name.
  const std::string late = std::string(5000, 'x') + " charset=Shift_JIS>";
  EXPECT_EQ(myglobal::MG_CharSet(late), "Shift_JIS");
  const std::string endless = "charset=" + std::string(3000, 'a');
  EXPECT_EQ(myglobal::MG_CharSet(endless), std::string(1000, 'a'));
}

TEST(MD5Text, UpperCaseDigitsPaddedPerByte) {
  EXPECT_EQ(myglobal::MG_MD5(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(myglobal::MG_MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // A digest byte below 16 keeps its leading zero.
  EXPECT_EQ(myglobal::MG_MD5("a"), "0CC175B9C0F1B6A831C399E269772661");
  EXPECT_EQ(myglobal::MP_zeroset("A"), "0A");
  EXPECT_EQ(myglobal::MP_zeroset("FF"), "FF");
  EXPECT_EQ(myglobal::MP_zeroset(""), "");
}

TEST(TextConversion, JapaneseToUtf8OrUnchanged) {
  const std::string sjis = "\x93\xfa\x96\x7b\x8c\xea";  // 日本語 in Shift_JIS
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  EXPECT_EQ(myglobal::MG_textcon(sjis), utf8);

  // Bytes the guesser cannot tell come back as they were, tag included.
  const pf::TaggedText odd{"\xff\xfe\xfd\x80\x81", pf::Encodings::Latin1};
  EXPECT_EQ(myglobal::MG_textcon(odd), odd);
}

TEST(TextConversion, UniConvertsFromTheTagOrDeclaresUtf8) {
  const pf::TaggedText latin{"caf\xe9", pf::Encodings::Latin1};
  EXPECT_EQ(myglobal::MG_textconUni(latin), (pf::TaggedText{"caf\xC3\xA9", pf::Encodings::UTF8}));

  const pf::TaggedText untagged{"abc\xff", pf::Encodings::None};
  EXPECT_EQ(myglobal::MG_textconUni(untagged), (pf::TaggedText{"abc\xff", pf::Encodings::UTF8}));

  // A conversion that would lose bytes hands the text back exactly.
  const pf::TaggedText broken{"\x82", pf::Encodings::ShiftJIS};
  EXPECT_EQ(myglobal::MG_textconUni(broken), broken);
}

TEST(TextConversion, InternetDeclaresWithoutConverting) {
  EXPECT_EQ(myglobal::MG_textconInternet("\x93\xfa", "Shift_JIS"),
            (pf::TaggedText{"\x93\xfa", pf::Encodings::ShiftJIS}));
  EXPECT_EQ(myglobal::MG_textconInternet("abc", "no-such-charset").encoding, pf::Encodings::None);
}

class ClipboardFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    myglobal::Pref = prefa{};
    previous_ = App::Hooks().filtering;
    App::Hooks().filtering = [this](std::string_view text, int32_t index) {
      seen.emplace_back(text);
      indexes.push_back(index);
      return std::string(text);
    };
  }
  void TearDown() override { App::Hooks().filtering = previous_; }

  std::vector<std::string> seen;
  std::vector<int32_t> indexes;

 private:
  std::function<std::string(std::string_view, int32_t)> previous_;
};

TEST_F(ClipboardFilterTest, FirstLineTrimmedGoesToTheChosenSet) {
  myglobal::Pref.ClipboardFilterIndex = 3;
  EXPECT_EQ(myglobal::MG_ClipboardFilter("  http://a.example/x \t\rhttp://b.example/"),
            "http://a.example/x");
  EXPECT_EQ(myglobal::MG_ClipboardFilter("http://a/\nhttp://b/"), "http://a/");
  EXPECT_EQ(seen, (std::vector<std::string>{"http://a.example/x", "http://a/"}));
  EXPECT_EQ(indexes, (std::vector<int32_t>{3, 3}));
}

TEST(ClipboardFilter, WithoutAFilterModuleTheLineIsTaken) {
  myglobal::Pref = prefa{};
  const auto previous = std::exchange(App::Hooks().filtering, nullptr);
  EXPECT_EQ(myglobal::MG_ClipboardFilter(" http://a/ \rhttp://b/"), "http://a/");
  App::Hooks().filtering = previous;
}

}  // namespace
