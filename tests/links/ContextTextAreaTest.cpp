/*
 * Drives a text area inside a window through its two menu events. One fills a menu from the
 * read-only state, the selection, the clipboard and the URL switches, then asks the owner's
 * handler; the other carries out a command by its text or passes it to the owner. The tests set
 * that state, raise the event and read back menu rows, text and clipboard. The clipboard is shared
 * by the whole process, so each menu case sets it anew. The URL conversion is also tested
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/ContextTextArea.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Ui.h"

namespace {

using Strings = std::vector<std::string>;

// The name given to add is the one PF_CONTROL declares, and the fixture reaches the control
// through that member.
class AreaWindow : public pf::Window {
 public:
  PF_CONTROL(ContextTextArea, Area1);

 protected:
  void Layout() override { ApplyFrame({.title = "area", .width = 300, .height = 200}); }
  void CreateControls() override { add<ContextTextArea>("Area1", {10, 10, 280, 180}); }
};

class Area : public ::testing::Test {
 protected:
  // The owner's handler is installed for every test because without one the area shows no menu. It
  // counts its calls and returns true, which Menu expects back from the event.
  void SetUp() override {
    window = pf::NewWindow<AreaWindow>();
    area = &*window->Area1;
    area->ConstructContextualMenu = [this](pf::MenuItem&, int, int) {
      ++asked;
      return true;
    };
  }
  void TearDown() override { window->Close(); }

  // Starts from an empty base item, so the rows returned are exactly those the area added, in
  // order.
  Strings Menu() {
    pf::MenuItem base;
    EXPECT_TRUE(area->Event_ConstructContextualMenu(base, 3, 4));
    Strings rows;
    for (int i = 0; i < base.Count(); ++i) rows.push_back(base.Item(i).Text());
    return rows;
  }
  // The area recognises a command by the item's text. The result tells whether the event was
  // handled.
  bool Choose(const std::string& text) {
    pf::MenuItem item("x", text);
    return area->Event_ContextualMenuAction(item);
  }
  void Select(int start, int length) {
    area->SetSelStart(start);
    area->SetSelLength(length);
  }

  pf::Ref<AreaWindow> window;
  ContextTextArea* area = nullptr;
  int asked = 0;
};

TEST_F(Area, MenuOverReadOnlySelectionAndClipboard) {
  struct Case {
    bool readOnly, selection, clipboard, urlItems;
    Strings rows;
  };
  const std::vector<Case> cases = {
      {true, true, true, false, {"Copy", "-", "Select All"}},
      {true, false, true, false, {"Select All"}},
      {true, true, false, true, {"Copy", "-", "Select All", "-", "Encode URL", "Decode URL"}},
      {false, true, true, false, {"Cut", "Copy", "Paste", "Delete", "-", "Select All"}},
      {false,
       true,
       false,
       true,
       {"Cut", "Copy", "Delete", "-", "Select All", "-", "Encode URL", "Decode URL"}},
      {false, false, true, true, {"Paste", "-", "Select All"}},
      {false, false, false, true, {"Select All"}},
  };
  for (const Case& c : cases) {
    area->SetText("hello world");
    area->SetReadOnly(c.readOnly);
    // Both switches are set together, but the URL items also need a selection: the case with
    // switches on and nothing selected shows none.
    area->URLencodeCheck = area->URLdecodeCheck = c.urlItems;
    Select(0, c.selection ? 5 : 0);
    pf::SetClipboardText(c.clipboard ? "clip" : "");
    EXPECT_EQ(Menu(), c.rows) << c.readOnly << c.selection << c.clipboard << c.urlItems;
  }
  // An empty editable area offers Paste alone, or nothing; the owner is still asked.
  area->SetReadOnly(false);
  area->SetText("");
  pf::SetClipboardText("clip");
  EXPECT_EQ(Menu(), Strings{"Paste"});
  pf::SetClipboardText("");
  // Reset here so that the count below is of this one empty menu.
  asked = 0;
  EXPECT_EQ(Menu(), Strings{});
  EXPECT_EQ(asked, 1);
  // Without an owner handler no menu is shown.
  area->ConstructContextualMenu = nullptr;
  pf::MenuItem base;
  EXPECT_FALSE(area->Event_ConstructContextualMenu(base, 0, 0));
}

TEST_F(Area, Commands) {
  area->SetText("abc def");
  Select(0, 3);
  EXPECT_TRUE(Choose("Copy"));
  EXPECT_EQ(pf::ClipboardText(), "abc");
  // With nothing selected, Copy takes the whole text instead of leaving the clipboard alone.
  Select(0, 0);
  EXPECT_TRUE(Choose("Copy"));
  EXPECT_EQ(pf::ClipboardText(), "abc def");
  // Cutting "def" leaves the caret at 4, behind "abc ", so the Paste that follows restores the
  // text exactly.
  Select(4, 3);
  EXPECT_TRUE(Choose("Cut"));
  EXPECT_EQ(area->Text(), "abc ");
  EXPECT_EQ(pf::ClipboardText(), "def");
  EXPECT_TRUE(Choose("Paste"));
  EXPECT_EQ(area->Text(), "abc def");
  // This selection has to outlast the read-only phase: Delete first reports the command as handled
  // but changes nothing, then removes "abc " once the area is editable.
  Select(0, 4);
  area->SetReadOnly(true);
  EXPECT_TRUE(Choose("Delete"));
  EXPECT_EQ(area->Text(), "abc def");
  area->SetReadOnly(false);
  EXPECT_TRUE(Choose("Delete"));
  EXPECT_EQ(area->Text(), "def");

  // Encoding is by UTF-16 unit and not by UTF-8 byte: U+00FC gives %FC and U+3042 gives %30%42.
  // Decoding takes each %XX as one character, so the latter comes back as "0B" and not as the
  // original letter.
  area->SetText("a b/\xC3\xBC\xE3\x81\x82");
  EXPECT_TRUE(Choose("Select All"));
  EXPECT_EQ(area->SelText(), "a b/\xC3\xBC\xE3\x81\x82");
  EXPECT_TRUE(Choose("Encode URL"));
  EXPECT_EQ(area->Text(), "a+b%2F%FC%30%42");
  // A length beyond the 15 characters present selects up to the end.
  Select(0, 100);
  EXPECT_TRUE(Choose("Decode URL"));
  EXPECT_EQ(area->Text(),
            "a b/\xC3\xBC"
            "0B");

  // Other items go to the owner.
  Strings passed;
  area->ContextualMenuAction = [&](pf::MenuItem& item) {
    passed.push_back(item.Text());
    return false;
  };
  // The owner's false is returned as it is, while the built-in Copy never reaches the owner.
  EXPECT_FALSE(Choose("Owner item"));
  EXPECT_TRUE(Choose("Copy"));
  EXPECT_EQ(passed, Strings{"Owner item"});
}

// Encoding splits a unit above FF into two escapes, so U+1F600, the pair D83D DE00, gives
// %D8%3D%DE%00. Decoding accepts lower-case hex, turns "+" into a space but "%2B" into "+", and
// leaves a "%" without two hex digits as it stands.
TEST_F(Area, UrlCodec) {
  struct Case {
    std::string plain, encoded;
  };
  for (const Case& c :
       {Case{"a b/\xC3\xBC", "a+b%2F%FC"}, Case{"*-._", "*-._"}, Case{"\t", "%09"},
        Case{"\r", "%0D"}, Case{"\xCE\xA9", "%03%A9"}, Case{"\xF0\x9F\x98\x80", "%D8%3D%DE%00"}})
    EXPECT_EQ(area->URLencode(c.plain), c.encoded) << c.plain;
  for (const Case& c :
       {Case{"a b/c", "a+b%2Fc"}, Case{"AB", "%41%42"}, Case{"abc", "abc"}, Case{"100%", "100%"},
        Case{"%4g%", "%4g%"}, Case{"x%\xE3\x81\x82", "x%\xE3\x81\x82"}, Case{"0B", "%30%42"},
        Case{"\xC3\xBC", "%fc"}, Case{"+", "%2B"}})
    EXPECT_EQ(area->URLdecode(c.encoded), c.plain) << c.encoded;
}

}  // namespace
