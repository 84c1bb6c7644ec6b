/*
 * Drives the scrap window through its handlers and buttons and checks the rows, the label, the
 * page shown and the files it writes. A shared fixture opens one window per test on a fresh
 * profile. URLs enter the list by paste, drop, extraction from the editor text or generation from
 * a range pattern, and leave it as an export or as a hand-over to a download window. Dialog
 * answers are queued before the action that asks for them, and message boxes are collected in a
 * list that some tests clear first. Two derived fixtures add an App, one for menu keys and one for
 * the hand-over.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "WindowsProfile.h"
#include "app/App.h"
#include "app/S_Menu.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/MenuItem.h"
#include "support/RunUntil.h"
#include "windows/scrap/ScrapWindow.h"

namespace {

using Strings = std::vector<std::string>;

Strings Rows(const pf::ListBox& list) {
  Strings rows;
  for (int r = 0; r < list.ListCount(); ++r) rows.push_back(list.Cell(r, 0));
  return rows;
}

// Every URL a download window holds: the current item, then the waiting rows.
Strings Queue(DownloadWindow& w) {
  Strings urls;
  // An empty current item adds no entry, so the result does not show whether the first URL sits in
  // the field or in the list.
  if (!w.EditField1->Text().empty()) urls.push_back(w.EditField1->Text());
  for (const std::string& row : Rows(*w.ListBox1)) urls.push_back(row);
  return urls;
}

// Filters the open windows by a cast. The shared pointers keep each window alive while a test
// compares it, and the order is that of the window list, so a test finds a new window by comparing
// pointers.
std::vector<std::shared_ptr<DownloadWindow>> DownloadWindows() {
  std::vector<std::shared_ptr<DownloadWindow>> out;
  for (auto& w : pf::Window::List())
    if (auto d = w.As<DownloadWindow>()) out.push_back(d.Shared());
  return out;
}

class ScrapWindowTest : public windows_test::WindowsProfile {
 protected:
  void SetUp() override {
    WindowsProfile::SetUp();
    ScrapWindow::Install();
    std::filesystem::create_directories(docs);
    // Both switches are set before the window opens, so each test starts from the same state.
    // Tests that need expansion off change Renbantenkai themselves.
    myglobal::Pref.Renbantenkai = 1;
    myglobal::Pref.URLTranslation = 0;
    w = myglobal::MG_NewScrapWindow().As<ScrapWindow>();
    ASSERT_TRUE(w);
  }
  void TearDown() override {
    // The fixture's reference is dropped before the profile is torn down, so it does not outlast
    // the state the window was opened on.
    w = nullptr;
    WindowsProfile::TearDown();
  }
  // Pastes by way of the clipboard. The focus mark is set by hand because the paste action refuses
  // without it, and the window need not be shown for this.
  void Paste(const std::string& text) {
    pf::SetClipboardText(text);
    w->ListBox1->ForcusCheck = true;
    w->_EditPaste_Action();
  }
  std::string Count() const { return w->StaticText1->Text(); }
  // The page shown and which tabs are pressed.
  std::string Pages() const {
    // Gives the page number followed by one place per tab, with a dash for a tab that is up.
    // "1-E-" is page 1 with BevelButton2 alone pressed, so a tab left pressed by mistake shows up
    // in the same comparison.
    return std::to_string(w->PagePanel1->Value()) + (w->BevelButton1->Value() ? "L" : "-") +
           (w->BevelButton2->Value() ? "E" : "-") + (w->BevelButton4->Value() ? "G" : "-");
  }
  // The file goes directly under the root, outside the documents folder that the exports write to.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = root + "/" + name;
    Write(path, bytes);
    return path;
  }

  pf::Ref<ScrapWindow> w;
};

TEST_F(ScrapWindowTest, OpensOnTheListPageSwitchesPagesAndReopensWhereTheLastClosed) {
  EXPECT_EQ(w->Title(), "ScrapWindow");
  EXPECT_EQ(w->Width(), 519);
  EXPECT_EQ(w->Height(), 369);
  EXPECT_EQ(w->MinWidth(), 400);
  EXPECT_EQ(w->MinHeight(), 350);
  EXPECT_EQ(Pages(), "0L--");
  EXPECT_EQ(Count(), "リスト項目数: ");
  EXPECT_TRUE(w->CheckBox1->Value());  // RenbanAddZero 0
  EXPECT_TRUE(w->RadioButton1->Value());
  EXPECT_FALSE(w->PushButton2->Enabled());
  Render(*w, "scrap-window");

  w->BevelButton2->Push();
  w->BevelButton2->Push();  // the shown page's tab stays pressed
  EXPECT_EQ(Pages(), "1-E-");
  w->BevelButton4->Push();
  EXPECT_EQ(Pages(), "2--G");
  w->BevelButton1->Push();
  EXPECT_EQ(Pages(), "0L--");

  // The list follows the window's size.
  w->SetWidth(700);
  w->SetHeight(500);
  // The event loop gets a moment to carry the new size to the controls before they are measured.
  test::RunFor(20);
  // The window grew by 700 - 519 = 181 across and 500 - 369 = 131 down. The list takes the extra
  // width itself, while the button and the label keep their size and move by those amounts.
  EXPECT_EQ(w->ListBox1->Width(), 493 + 181);
  EXPECT_EQ(w->BevelButton9->Left(), 417 + 181);
  EXPECT_EQ(w->StaticText1->Top(), 330 + 131);

  // A stored height of 0 leaves the stored values aside.
  myglobal::Pref.ScrapWindowWidth = 450;
  auto plain = myglobal::MG_NewScrapWindow();
  EXPECT_EQ(plain->Width(), 519);
  // The order of closing matters: w closes last, so its 700 by 500 is what stays stored, not the
  // 519 by 369 of the other window.
  ASSERT_TRUE(plain->TryClose(false));
  ASSERT_TRUE(w->TryClose(false));
  EXPECT_EQ(myglobal::Pref.ScrapWindowWidth, 700);
  EXPECT_EQ(myglobal::Pref.ScrapWindowHeight, 500);

  // The setting and the check box are opposites: 0 opened the first window with the box checked, 1
  // opens this one with it clear.
  myglobal::Pref.RenbanAddZero = 1;
  auto again = myglobal::MG_NewScrapWindow().As<ScrapWindow>();
  EXPECT_EQ(again->Width(), 700);
  EXPECT_EQ(again->Height(), 500);
  EXPECT_FALSE(again->CheckBox1->Value());

  // The item settings window's opener: the editor page with the page source, the generator's
  // tab untouched.
  again->MP_EditorPageWith("<a href=\"http://s/1\">");
  EXPECT_EQ(again->PagePanel1->Value(), 1);
  EXPECT_FALSE(again->BevelButton1->Value());
  EXPECT_TRUE(again->BevelButton2->Value());
  EXPECT_FALSE(again->BevelButton4->Value());
  EXPECT_EQ(again->EditField2->Text(), "<a href=\"http://s/1\">");
}

TEST_F(ScrapWindowTest, PastedLinesBecomeRowsByTheSchemeRule) {
  struct Case {
    const char* text;
    int32_t expansion;  // Pref.Renbantenkai
    Strings rows;
  };
  // Only the middle line passes the limit. The rows on both sides of it must survive, so an
  // overlong line is dropped without ending the read.
  const std::string tooLong = "http://a/1\rhttp://x/" + std::string(65536, 'x') + "\rhttp://a/2";
  const Case cases[] = {
      {"http://a/1\rttp://a/2\rhttps://a/3\rftp://a/4\rhttp://a/5/",
       1,
       {"http://a/1", "http://a/2", "ftp://a/4"}},
      {"  HTTP://A/B  \r\rmailto:x\r\x01http://c", 1, {"HTTP://A/B"}},
      {"http://a/[1-3]\rhttp://b/[1-2]",
       1,
       {"http://a/1", "http://a/2", "http://a/3", "http://b/1", "http://b/2"}},
      {"http://a/[1-2]/", 1, {"http://a/1/", "http://a/2/"}},
      {"http://a/[1-2]/", 0, {}},
      {"http://a/[1-2]", 0, {"http://a/[1-2]"}},
      {tooLong.c_str(), 1, {"http://a/1", "http://a/2"}},  // past 64 KiB
      {"http://same\rhttp://same", 1, {"http://same", "http://same"}},
      // LF and CR LF end lines as CR does.
      {"http://l/1\nhttp://l/2\r\nhttp://l/3", 1, {"http://l/1", "http://l/2", "http://l/3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Rows from the case before would otherwise count in both the comparison and the label.
    w->ListBox1->DeleteAllRows();
    myglobal::Pref.Renbantenkai = c.expansion;
    Paste(c.text);
    const Strings& expected = c.rows;
    EXPECT_EQ(Rows(*w->ListBox1), expected);
    EXPECT_EQ(Count(), "リスト項目数: " + std::to_string(expected.size()));
  }
  // Only while the list has the focus, and only with text.
  w->ListBox1->ForcusCheck = false;
  pf::SetClipboardText("http://not/taken");
  EXPECT_FALSE(w->_EditPaste_Action());
  w->ListBox1->ForcusCheck = true;
  // The focus mark is set again first, so the empty clipboard is the sole reason left for the
  // refusal.
  pf::SetClipboardText("");
  EXPECT_FALSE(w->_EditPaste_Action());
}

TEST_F(ScrapWindowTest, KeysMenusAndButtonsRemoveAndSelectRows) {
  auto& list = *w->ListBox1;
  EXPECT_TRUE(w->ListBox1_KeyDown(list, "\b"));  // nothing selected: consumed, label rewritten
  EXPECT_EQ(Count(), "リスト項目数: 0");
  Paste("http://r/1\rhttp://r/2\rhttp://r/3\rhttp://r/4\rhttp://r/5");
  // SetListIndex selects row 2 and SetSelected adds row 1 to it, so the key removes both and
  // leaves 1, 4 and 5.
  list.SetListIndex(2);
  list.SetSelected(1, true);
  EXPECT_TRUE(w->ListBox1_KeyDown(list, "\b"));
  EXPECT_EQ(Rows(list), (Strings{"http://r/1", "http://r/4", "http://r/5"}));
  // The user goes on from the row after the removed ones.
  EXPECT_EQ(static_cast<QAbstractItemView*>(list.Widget())->currentIndex().row(), 1);
  EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});  // selected: the next key goes on there
  EXPECT_EQ(Count(), "リスト項目数: 3");
  {
    // The override lasts as long as this block, so the later key calls run without the command
    // key. The handler selects all rows yet returns false, which leaves the key unconsumed.
    pf::KeyboardOverride command(false, false, true);
    EXPECT_FALSE(w->ListBox1_KeyDown(list, "a"));
  }
  EXPECT_EQ(list.SelCount(), 3);

  // The contextual menu offers what applies.
  auto menuOf = [&] {
    // Each call fills a new menu, so entries from an earlier state cannot remain. The handler
    // returns true even when it adds nothing, as for the empty list further down.
    pf::MenuItem base;
    EXPECT_TRUE(w->ListBox1_ConstructContextualMenu(list, base, 0, 0));
    Strings rows;
    for (int i = 0; i < base.Count(); ++i) rows.push_back(base.Item(i).Text());
    return rows;
  };
  EXPECT_EQ(menuOf(),
            (Strings{S_Menu::SelectionItemDelete(), S_Menu::DeleteAll(), S_Menu::SelAll()}));
  // An index of -1 clears the selection, and with it goes the entry that deletes selected rows.
  // The two entries that act on the whole list stay.
  list.SetListIndex(-1);
  EXPECT_EQ(menuOf(), (Strings{S_Menu::DeleteAll(), S_Menu::SelAll()}));
  pf::MenuItem chosen("", S_Menu::SelAll());
  EXPECT_FALSE(w->ListBox1_ContextualMenuAction(list, chosen));
  EXPECT_EQ(list.SelCount(), 3);

  // Copy takes the first selected row.
  list.SetListIndex(1);
  w->_EditCopy_Action();
  EXPECT_EQ(pf::ClipboardText(), "http://r/4");
  EXPECT_TRUE(w->ListBox1_KeyDown(list, "\x7f"));  // Delete, as Backspace
  EXPECT_EQ(Rows(list), (Strings{"http://r/1", "http://r/5"}));
  EXPECT_EQ(Count(), "リスト項目数: 2");

  w->BevelButton10->Push();
  EXPECT_TRUE(Rows(list).empty());
  EXPECT_EQ(Count(), "リスト項目数: 0");
  EXPECT_TRUE(menuOf().empty());
  // The marker text reveals any rewrite of the label. Backspace with nothing selected does rewrite
  // it, but this button on an empty list must not.
  w->StaticText1->SetText("untouched");
  w->BevelButton10->Push();  // an empty list: nothing happens
  EXPECT_EQ(Count(), "untouched");
}

TEST_F(ScrapWindowTest, OwnRowsDraggedBackAddNothingWhileOtherDropsAreTaken) {
  auto& list = *w->ListBox1;
  Paste("http://d/1\rhttp://d/2\rhttp://d/3");
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  pf::DragItem out;
  // Starting the drag fills the item with the selected rows joined by CR and sets p_DragCheck. A
  // later text drop uses that mark to tell the list's own rows from foreign text.
  ASSERT_TRUE(w->ListBox1_DragRow(list, out, 0));
  EXPECT_EQ(out.Text(), "http://d/1\rhttp://d/3");
  EXPECT_TRUE(w->p_DragCheck);
  w->ListBox1_DropObject(list, out, 0);  // back onto the list
  EXPECT_FALSE(w->p_DragCheck);
  // The drop above cleared the mark, so the drag is started again before the tab is tried.
  w->ListBox1_DragRow(list, out, 0);
  w->BevelButton1_DropObject(*w->BevelButton1, out, 0);  // back onto the tab
  EXPECT_FALSE(w->p_DragCheck);
  EXPECT_EQ(list.ListCount(), 3);

  // A reorder inside the list raises no drop: the drag's end clears the mark all the same.
  auto oldRunner = pf::DragItem::SetRunner([](const pf::DragItem&, QWidget*) {});
  ASSERT_TRUE(list.DragRowOut(0));
  pf::DragItem::SetRunner(oldRunner);
  EXPECT_FALSE(w->p_DragCheck);

  // Text dropped on the tab while the generator is shown lands in the list.
  w->BevelButton4->Push();
  pf::DragItem text;
  text.SetText("http://t/1\nhttp://t/2");
  // The drop adds two rows to the three there but does not bring the list page to the front.
  w->BevelButton1_DropObject(*w->BevelButton1, text, 0);
  EXPECT_EQ(Pages(), "2--G");
  EXPECT_EQ(list.ListCount(), 5);

  // Every dropped file is read, line by line, and also while own rows are being dragged.
  pf::DragItem files;
  // The https line is dropped as it is in a paste, and the last line of b.txt counts without a
  // line end. The missing file and the folder are passed over without stopping the rest.
  files.AddFolderItem(WriteFile("a.txt", "http://f/1\r\nhttp://f/2\nhttps://f/x\n"));
  files.AddFolderItem(WriteFile("b.txt", "ftp://f/3"));
  files.AddFolderItem(root + "/missing.txt");
  files.AddFolderItem(root);
  // With the mark set a text drop would be ignored. Files cannot be the list's own rows, so they
  // are read, and the mark is still cleared.
  w->p_DragCheck = true;
  w->ListBox1_DropObject(list, files, 0);
  EXPECT_FALSE(w->p_DragCheck);
  const Strings rows = Rows(list);
  // The first five rows are the three pasted and the two dropped as text; the comparison takes
  // what the files added after them.
  EXPECT_EQ(Strings(rows.begin() + 5, rows.end()),
            (Strings{"http://f/1", "http://f/2", "ftp://f/3"}));
}

TEST_F(ScrapWindowTest, TheListIsExportedOnlyFromTheFrontScrapWindow) {
  Paste("http://e/1\rhttp://e/2");
  const std::string path = docs + "/list.txt";
  responder->Push(pf::DialogAnswer::Path(path));
  w->_menu_kakidasi_Action();
  ASSERT_EQ(responder->Log().size(), 1u);
  EXPECT_EQ(responder->Log()[0].defaultName, "名称未設定.txt");
  // Each row ends with LF, the last one too, although the rows were pasted with CR between them.
  EXPECT_EQ(Read(path), "http://e/1\nhttp://e/2\n");
  // With the drop window open the front window is the second: this one, alone, is not.
  myglobal::g_DropWindowCheck[0] = true;
  w->_menu_kakidasi_Action();
  // The log still holds one dialog, so the second call gave up before asking for a path.
  EXPECT_EQ(responder->Log().size(), 1u);
}

TEST_F(ScrapWindowTest, ExtractionFindsEveryHttpUrlUpToItsDelimiter) {
  struct Case {
    const char* text;
    Strings rows;
  };
  const Case cases[] = {
      {"no address here", {}},
      {"https://a HTTP://b ttp://c", {}},
      {"x http://a/1 y\rhttp://a/2\nhttp://a/3\thttp://a/4\x0bhttp://a/5\x17z",
       {"http://a/1", "http://a/2", "http://a/3", "http://a/4", "http://a/5"}},
      {"\"http://q/1\"<http://q/2>(http://q/3),http://q/4\xe3\x81\x82",
       {"http://q/1", "http://q/2", "http://q/3", "http://q/4"}},
      {"<a href='http://s/p;x[1].'>", {"http://s/p;x[1].'"}},
      {"http://", {"http://"}},
      {"http://>", {"http://"}},
      {"http://a/http://b c", {"http://a/http://b"}},
      {"http://3 http://3 http://3", {"http://3", "http://3", "http://3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    w->ListBox1->DeleteAllRows();
    // This row must stay first in every case, which shows that extraction appends and does not
    // replace the list.
    w->ListBox1->AddRow("http://kept");
    w->BevelButton2->Push();
    w->EditField2->SetText(c.text);
    messages.clear();
    w->PushButton1->Push();
    Strings expected{"http://kept"};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(Rows(*w->ListBox1), expected);
    // The counter is back at 0 after each run, so one extraction does not carry over into the
    // next. The message appears once, even when nothing was found.
    EXPECT_EQ(w->p_urllistupcount, 0);
    EXPECT_EQ(Pages(), "0L--");
    EXPECT_EQ(messages, Strings{"URL抽出完了"});
  }
  // "全削除" on the editor page empties only the editor.
  w->BevelButton11->Push();
  EXPECT_EQ(w->EditField2->Text(), "");
  // The four rows are the kept one and the three from the last case.
  EXPECT_EQ(w->ListBox1->ListCount(), 4);
}

TEST_F(ScrapWindowTest, TheEditorExportWritesItsExactBytesAndNeverThroughALink) {
  w->BevelButton3->Push();  // empty editor: no dialog
  EXPECT_TRUE(responder->Log().empty());

  w->EditField2->SetText("http://g/1\rhttp://g/2");
  const std::string path = docs + "/GeneratedURL.txt";
  responder->Push(pf::DialogAnswer::Path(path));
  w->BevelButton3->Push();
  ASSERT_EQ(responder->Log().size(), 1u);
  EXPECT_EQ(responder->Log()[0].kind, "SaveAs");
  EXPECT_EQ(responder->Log()[0].title, "Generated URL保存");
  EXPECT_EQ(responder->Log()[0].defaultName, "GeneratedURL.txt");
  // The editor text is written as it stands, with CR between the lines and no line end added,
  // unlike the list's export.
  EXPECT_EQ(Read(path), "http://g/1\rhttp://g/2");

  // A link at the chosen name is replaced by the file; what it pointed at stays.
  const std::string victim = WriteFile("victim.txt", "keep");
  const std::string link = docs + "/link.txt";
  // The link leads outside the documents folder. Writing through it would change victim.txt, so
  // the old content there and the new content at the link's name are both checked.
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  responder->Push(pf::DialogAnswer::Path(link));
  w->BevelButton3->Push();
  EXPECT_EQ(Read(victim), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(link), "http://g/1\rhttp://g/2");

  // A folder that cannot be written: reported, nothing left behind.
  const std::string locked = root + "/locked";
  std::filesystem::create_directories(locked);
  // Mode 0500 lets the folder be entered and read but not written, so creating a file in it fails.
  chmod(locked.c_str(), 0500);
  if (access((locked + "/.").c_str(), W_OK) != 0) {  // not when running as root
    messages.clear();
    responder->Push(pf::DialogAnswer::Path(locked + "/out.txt"));
    w->BevelButton3->Push();
    EXPECT_EQ(messages, Strings{"Error<BevelButton3_Action>"});
    EXPECT_FALSE(Exists(locked + "/out.txt"));
  }
  chmod(locked.c_str(), 0700);
}

TEST_F(ScrapWindowTest, TheGeneratorAssemblesItsPatternAndTheButtonFollowsIt) {
  struct Case {
    const char* before;
    const char* start;
    const char* end;
    const char* after;
    const char* pattern;
    bool enabled;
  };
  const Case cases[] = {
      {"http://h/img", "1", "10", ".jpg", "http://h/img[1-10].jpg", true},
      {"http://h/", "1", "", "", "http://h/[1-]", true},
      {"http://h/", "", "", "x", "http://h/x", false},
      {"http://h/]", "", "", "[", "http://h/][", true},
      {"", "", "z", "", "[-z]", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    w->allEditfield2->SetText(c.before);
    w->allEditfield3->SetText(c.start);
    w->allEditfield4->SetText(c.end);
    w->allEditfield5->SetText(c.after);
    EXPECT_EQ(w->allEditfield1->Text(), c.pattern);
    EXPECT_EQ(w->PushButton2->Enabled(), c.enabled);
  }
  // A hand edit lasts until one of the other fields changes.
  w->allEditfield1->SetText("http://hand/[a-b]");
  EXPECT_TRUE(w->PushButton2->Enabled());
  w->allEditfield5->SetText(".png");
  // The pattern is built again from all four fields. They still hold the last case's values, with
  // "z" as the one bound, so the hand-typed text is lost.
  EXPECT_EQ(w->allEditfield1->Text(), "[-z].png");
}

TEST_F(ScrapWindowTest, GeneratedUrlsGoToTheListOrReplaceTheEditorText) {
  struct Case {
    const char* pattern;
    bool pad;
    Strings first;  // the first URLs generated
    size_t count;
  };
  // Padding widens numbers to the longer bound, so 1 to 10 starts at "01". Letters come out in
  // lower case. The range a to zz gives 26 * 26 = 676 URLs, starting at "aa" with padding and at
  // "a" without. With two ranges the right one runs fastest: p1qa, p1qb, p2qa, p2qb. A falling
  // range, one without an end and one without a dash give nothing.
  const Case cases[] = {
      {"img[1-10].jpg", true, {"img01.jpg", "img02.jpg"}, 10},
      {"img[1-10].jpg", false, {"img1.jpg", "img2.jpg"}, 10},
      {"[008-012]", true, {"008", "009", "010", "011", "012"}, 5},
      {"[008-012]", false, {"08", "09", "010", "011", "012"}, 5},
      {"[A-C]", false, {"a", "b", "c"}, 3},
      {"[a-zz]", false, {"a", "b"}, 676},
      {"[a-zz]", true, {"aa", "ab"}, 676},
      {"[ 1 - 3 ]", false, {"1", "2", "3"}, 3},
      {"p[1-2]q[a-b]", false, {"p1qa", "p1qb", "p2qa", "p2qb"}, 4},
      {"[5-1]", false, {}, 0},
      {"[1-]", false, {}, 0},
      {"[13]", false, {}, 0},
  };
  w->RadioButton2->SetValue(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // The case before left the editor page shown, so the generator is brought back for the page
    // check to mean something.
    w->BevelButton4->Push();
    w->CheckBox1->SetValue(c.pad);
    w->allEditfield1->SetText(c.pattern);
    // The action is called directly, so the button's enabled state plays no part.
    w->PushButton2_Action(*w->PushButton2);
    // With the editor as target, even an empty result switches the page and empties the text.
    EXPECT_EQ(Pages(), "1-E-");
    const std::string text = w->EditField2->Text();
    // CR stands between URLs and not after the last, so there is one line more than there are CRs.
    // Empty text has to be counted as 0 separately.
    const size_t lines = text.empty() ? 0 : std::count(text.begin(), text.end(), '\r') + 1;
    EXPECT_EQ(lines, c.count);
    std::string head;
    for (const std::string& url : c.first) head += (head.empty() ? "" : "\r") + url;
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.back() == '\r', true) << "no line end after the last URL";
  }

  // Into the list: appended after the rows there; an empty result leaves page and list alone.
  w->RadioButton1->SetValue(true);
  w->ListBox1->AddRow("http://old");
  w->BevelButton4->Push();
  w->allEditfield1->SetText("http://n/[1-2]");
  w->PushButton2_Action(*w->PushButton2);
  w->BevelButton4->Push();
  // The same pattern is generated twice on purpose: the second run adds its two rows again, since
  // duplicates are not removed.
  w->PushButton2_Action(*w->PushButton2);
  EXPECT_EQ(Rows(*w->ListBox1),
            (Strings{"http://old", "http://n/1", "http://n/2", "http://n/1", "http://n/2"}));
  EXPECT_EQ(Pages(), "0L--");
  w->BevelButton4->Push();
  w->allEditfield1->SetText("http://n/[1-]");
  w->PushButton2_Action(*w->PushButton2);
  EXPECT_EQ(Pages(), "2--G");
  EXPECT_EQ(w->ListBox1->ListCount(), 5);

  // Return in row (4) generates and is not typed; Shift inverts the expansion switch.
  w->allEditfield1->SetText("http://k/[1-2]");
  // The five rows become seven, and true keeps the key out of the field. An ordinary character
  // returns false and is typed.
  EXPECT_TRUE(w->allEditfield1_KeyDown(*w->allEditfield1, "\r"));
  EXPECT_EQ(w->ListBox1->ListCount(), 7);
  EXPECT_FALSE(w->allEditfield1_KeyDown(*w->allEditfield1, "x"));
  {
    pf::KeyboardOverride shift(true, false, false);
    // "\x03" triggers the generator like "\r". Expansion is on here, so Shift turns it off and the
    // count stays at 7.
    EXPECT_TRUE(w->allEditfield1_KeyDown(*w->allEditfield1, "\x03"));
    EXPECT_EQ(w->ListBox1->ListCount(), 7);
    myglobal::Pref.Renbantenkai = 0;
    // With the setting at 0 Shift turns expansion on, so two rows are added. After the block the
    // same key runs without Shift, expansion is off again and the count stays at 9.
    w->allEditfield1_KeyDown(*w->allEditfield1, "\r");
    EXPECT_EQ(w->ListBox1->ListCount(), 9);
  }
  w->allEditfield1_KeyDown(*w->allEditfield1, "\r");
  EXPECT_EQ(w->ListBox1->ListCount(), 9);
}

// The App is made with the fixture object, before SetUp runs, so it is already there when the
// scrap window opens.
class ScrapEditing : public ScrapWindowTest {
 protected:
  std::unique_ptr<App> app = std::make_unique<App>();  // its menu bar takes the keys
};

// The Edit menu and its keys act on the focused editor; the list takes nothing.
TEST_F(ScrapEditing, TheEditorTakesTheEditMenuAndItsKeys) {
  w->Show();
  w->BevelButton2->Push();
  w->EditField2->SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return w->EditField2->HasFocus(); }, 2000));
  // Key events go to the widget that really holds the focus, which is not the EditField2 object
  // itself.
  QWidget* edit = QApplication::focusWidget();
  pf::SetClipboardText("<a href=\"http://s/1\">\nhttp://s/2");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  // The LF on the clipboard becomes CR in the editor's text.
  EXPECT_EQ(w->EditField2->Text(), "<a href=\"http://s/1\">\rhttp://s/2");
  // The pass runs with the editor focused, so the menu items reflect that state when the command
  // is looked up.
  pf::RunEnablingPass();
  ASSERT_TRUE(pf::RunMenuCommand("EditPaste"));
  EXPECT_EQ(w->EditField2->Text(),
            "<a href=\"http://s/1\">\rhttp://s/2<a href=\"http://s/1\">\rhttp://s/2");
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(w->EditField2->Text(), "");
  // This piece exists just where the two pastes meet, so finding it shows that both were selected
  // and cut together.
  EXPECT_NE(pf::ClipboardText().find("http://s/2<a"), std::string::npos);
  EXPECT_EQ(w->ListBox1->ListCount(), 0);
}

class ScrapHandOver : public ScrapWindowTest {
 protected:
  void SetUp() override {
    ScrapWindowTest::SetUp();
    DownloadWindow::Install();
    myglobal::Pref.DLFolder = dir.path().toStdString();
    w->ListBox1->AddRow("http://127.0.0.1:9/a");
    w->ListBox1->AddRow("http://127.0.0.1:9/b");
    // A marker text: the hand-over must leave the scrap window's label alone.
    w->StaticText1->SetText("label");
  }
  // Makes the window that app.Downloader refers to and hides it, so a test can see whether the
  // hand-over shows it. The returned pointer keeps it within reach after it is closed or
  // app.Downloader is cleared.
  std::shared_ptr<DownloadWindow> StartupWindow() {
    app.Downloader = DownloadWindowBase::New();
    auto d = app.Downloader.As<DownloadWindow>().Shared();
    d->Hide();
    return d;
  }
  void HandOver() { w->BevelButton9->Push(); }

  QTemporaryDir dir;
  std::unique_ptr<App> appHolder = std::make_unique<App>();
  // The reference binds to *appHolder, so it has to be declared after it. Members are destroyed in
  // reverse order, which removes the App before the download folder.
  App& app = *appHolder;
};

TEST_F(ScrapHandOver, AnIdleStartupWindowTakesTheListAndStartsOnlyWhenAsked) {
  auto d = StartupWindow();
  HandOver();
  EXPECT_EQ(Queue(*d), (Strings{"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"}));
  EXPECT_TRUE(d->Visible());
  EXPECT_FALSE(d->MP_QueueRunning());
  EXPECT_EQ(DownloadWindows().size(), 1u);
  // The scrap list stays as it was.
  EXPECT_EQ(w->ListBox1->ListCount(), 2);
  EXPECT_EQ(Count(), "label");

  // Waiting rows would send the next hand-over to a new window, so they are cleared to keep this
  // one in use.
  d->ListBox1->DeleteAllRows();
  myglobal::Pref.AutoDL = 1;
  w->ListBox1->RemoveRow(1);  // one row is handed over like many
  HandOver();
  EXPECT_TRUE(d->MP_QueueRunning());
  EXPECT_EQ(d->EditField1->Text(), "http://127.0.0.1:9/a");
  // Stops the started queue so that no transfer is left running when the fixture goes.
  d->MP_StartPush();  // stop
}

TEST_F(ScrapHandOver, ABusyStartupWindowQueuesWithoutAPressAndWaitingItemsMeanANewWindow) {
  auto d = StartupWindow();
  myglobal::Pref.AutoDL = 1;
  d->EditField1->SetText("http://127.0.0.1:9/current");
  // Puts the window in its running state without a real transfer. The URLs then queue behind the
  // current item, and AutoDL causes no second press, which would stop the run.
  d->p_Run.Enter(ItemRun::Phase::Single);  // downloading its current item
  HandOver();
  EXPECT_TRUE(d->MP_QueueRunning());
  EXPECT_EQ(Queue(*d), (Strings{"http://127.0.0.1:9/current", "http://127.0.0.1:9/a",
                                "http://127.0.0.1:9/b"}));
  // The window is idle again but holds two waiting rows, so it is those rows that make the next
  // hand-over open a new window.
  d->p_Run.Enter(ItemRun::Phase::Idle);

  // Waiting items: a new window takes the list; the start-up window is untouched.
  myglobal::Pref.AutoDL = 0;
  HandOver();
  auto windows = DownloadWindows();
  ASSERT_EQ(windows.size(), 2u);
  auto fresh = windows[0] == d ? windows[1] : windows[0];
  EXPECT_EQ(Queue(*fresh), (Strings{"http://127.0.0.1:9/a", "http://127.0.0.1:9/b"}));
  EXPECT_TRUE(fresh->Visible());
  EXPECT_EQ(d->ListBox1->ListCount(), 2);

  // Closed, or never there: a new window each time.
  ASSERT_TRUE(d->TryClose(false));
  fresh->Close();
  HandOver();
  EXPECT_EQ(DownloadWindows().size(), 1u);
  app.Downloader = nullptr;
  HandOver();
  // The window from the previous hand-over is still open with its rows, and it is not reused: the
  // count rises from 1 to 2.
  EXPECT_EQ(DownloadWindows().size(), 2u);
  EXPECT_TRUE(messages.empty());

  // An empty list: no window is made.
  w->ListBox1->DeleteAllRows();
  HandOver();
  EXPECT_EQ(DownloadWindows().size(), 2u);
}

}  // namespace
