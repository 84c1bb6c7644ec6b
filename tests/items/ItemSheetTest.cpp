// The item settings sheet on a real download window, headless: opening for the current
// item and for selected rows, "設定" after no edits and after a few, the cases where the
// items moved on, the choosers from a preference folder, the probe against loopback, and
// the four tabs drawn.

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/ScrapWindowBase.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/WindowFixture.h"
#include "items/FormWindow.h"
#include "items/MItemInfoWindow.h"
#include "platform/core/MsgBox.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"
#include "support/ScriptedHttpServer.h"

namespace {

// A scrap window that keeps the text its opener put on the editor page.
class TakingScrapWindow : public ScrapWindowBase {
 public:
  void MP_EditorPageWith(const std::string& text) override { editorText = text; }
  std::string editorText;
};

// The using lines make inherited members public, so a test can call the selection command and
// reach the sheet the window holds.
class SheetWindow : public DownloadWindow {
 public:
  using DownloadWindow::MP_SelectItemInfo;
  using DownloadWindow::p_ItemInfoWindow;
};

// Makes the handlers public so that a test can call one directly, passing the control it belongs
// to.
class Sheet : public MItemInfoWindow {
 public:
  using MItemInfoWindow::BevelButton1_Action;
  using MItemInfoWindow::p_Authorization;
  using MItemInfoWindow::PopupMenu7_Change;
  using MItemInfoWindow::PushButton1_Action;
  using MItemInfoWindow::PushButton9_Action;
};

// Common ground for the sheet tests: the window under test opens its sheets through the factory
// set here, and the helpers read back what a sheet wrote into the window's item store.
class ItemSheetTest : public WindowFixture {
 protected:
  // The base set-up runs first because home_ comes from it. The preferences are set before a sheet
  // opens, since they are the defaults a sheet shows for fields the item does not hold.
  void SetUp() override {
    WindowFixture::SetUp();
    // The window's own opener now creates a Sheet; without this the As<Sheet>() in the helpers
    // would find no match.
    ItemInfoSheet::SetFactory([] { return pf::NewWindow<Sheet>(); });
    myglobal::Pref.DLFolder = home_.path().toStdString() + "/dl";
    myglobal::Pref.TimeOut = 30;
    myglobal::Pref.DownloadBufferSize = 64;
    myglobal::Pref.RefererCheck = 0;
    myglobal::Pref.Referer = "Server";
    window_ = pf::NewWindow<SheetWindow>();
  }
  // Drops the window before the base fixture is torn down, and clears the factory because it is
  // static state that would carry over into later tests.
  void TearDown() override {
    window_ = nullptr;
    ItemInfoSheet::SetFactory(nullptr);
    WindowFixture::TearDown();
  }

  // The answer has to be queued before the push, which runs the menu and takes it. The result is
  // null when the window declines to open a sheet.
  pf::Ref<Sheet> OpenCurrent() {
    responder_->Push(pf::DialogAnswer::Choose("Individual Preference..."));
    window_->BevelButton2->Push();
    return window_->p_ItemInfoWindow.As<Sheet>();
  }
  // Skips the menu and calls the command for selected rows, so the caller must select the rows
  // first.
  pf::Ref<Sheet> OpenSelected() {
    window_->MP_SelectItemInfo();
    return window_->p_ItemInfoWindow.As<Sheet>();
  }
  // Items are stored under "key#number". The "<absent>" text keeps a missing entry apart from one
  // stored as an empty string, which the tests treat as different results.
  std::string Field(const std::string& key, int n) {
    const std::string k = key + "#" + std::to_string(n);
    return window_->p_ListInfo->HasKey(k) ? window_->p_ListInfo->Value(k) : "<absent>";
  }
  // Queues `urls`; the first becomes the current item, the rest wait in the list.
  void Queue(std::initializer_list<const char*> urls) {
    for (const char* url : urls) window_->MP_AddDownloadItem(url, "", "", "", "");
  }
  // Column 1 of a row holds the item key that prefixes its stored fields; column 0 holds the URL
  // as shown.
  std::string RowKey(int row) { return window_->ListBox1->Cell(row, 1); }
  // Writes the bytes unchanged, so a test decides between CR, LF and CRLF itself. Callers write
  // the file before they open the sheet.
  void WriteListFile(const char* name, const std::string& text) {
    pf::FolderItem folder = prefs::PreferenceFolder::Ensure();
    QFile f(QString::fromStdString(folder.Child(name).NativePath()));
    // A failing ASSERT leaves this helper and not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }

  pf::Ref<SheetWindow> window_;
};

// Confirming an untouched sheet writes the shown defaults into the item, so values that came from
// the preferences become the item's own.
TEST_F(ItemSheetTest, TheCurrentItemRoundTripWithoutEditsStoresWhatTheSheetShowed) {
  Queue({"http://h/a.zip"});
  const std::string key = window_->p_StageIndex;
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  // This flag tells the two ways of opening apart: true for the current item, false for selected
  // rows.
  EXPECT_TRUE(sheet->p_SwindowButtonCHeck);
  EXPECT_EQ(sheet->EditField1->Text(), "http://h/a.zip");
  EXPECT_EQ(sheet->EditField6->Text(), "Server");
  EXPECT_EQ(sheet->allEditfield4->Text(), "30");
  EXPECT_EQ(sheet->StaticText6->Text(), "場所：" + myglobal::Pref.DLFolder);
  EXPECT_FALSE(sheet->allEditfield3->Enabled());
  EXPECT_FALSE(sheet->EditField4->Enabled());
  EXPECT_EQ(sheet->PopupMenu3->List(0), "ランダム");
  EXPECT_EQ(sheet->PopupMenu5->ListCount(), 3);
  EXPECT_EQ(window_->BevelButton2->ListCount(), 2);  // the menu is made again

  sheet->PushButton1->Push();
  EXPECT_FALSE(sheet->IsOpen());
  EXPECT_EQ(Field(key, 0), "http://h/a.zip");
  EXPECT_EQ(Field(key, 7), "Server");
  EXPECT_EQ(Field(key, 13), "30");
  EXPECT_EQ(Field(key, 11), myglobal::Pref.DLFolder);
  EXPECT_EQ(Field(key, 16), "0");
  EXPECT_EQ(Field(key, 19), "0");
  EXPECT_EQ(Field(key, 22), "0");
  EXPECT_EQ(Field(key, 24), "");
  // Field 4 is the lock: the selected-rows test sets it to "1" and the item is then left alone.
  EXPECT_EQ(Field(key, 4), "0");
  // These fields get no entry at all, unlike field 24 above, which is stored as an empty string.
  for (int n : {8, 9, 10, 17, 20, 23}) EXPECT_EQ(Field(key, n), "<absent>") << n;
}

TEST_F(ItemSheetTest, AnEmptyURLFieldOpensNothingAndAnEmptiedOneIsRefused) {
  std::vector<std::string> messages;
  pf::ScopedMsgBoxSink sink([&](const std::string& text) { messages.push_back(text); });
  // Nothing is queued yet, so there is no URL to show and no sheet opens. The single message
  // expected further down also proves that this refusal was silent.
  auto none = OpenCurrent();
  EXPECT_FALSE(none);
  Queue({"http://h/a.zip"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->EditField1->SetText("");
  sheet->PushButton1->Push();
  // A refused confirmation leaves the sheet open for correction and the stored URL as it was.
  EXPECT_TRUE(sheet->IsOpen());
  EXPECT_EQ(messages, std::vector<std::string>{"URLが入力されていません"});
  EXPECT_EQ(Field(window_->p_StageIndex, 0), "http://h/a.zip");
}

// For several rows the sheet shows "---" where the items differ. A field still at that mark when
// confirmed is skipped item by item, so the proxies p1:1 and p2:2 both survive.
TEST_F(ItemSheetTest, SelectedRowsShowTheMixedMarkAndKeepEachItemsOwnValues) {
  Queue({"http://h/current", "http://h/1", "http://u:pw@h/2", "http://h/3"});
  // Four URLs give three rows, because the first became the current item.
  ASSERT_EQ(window_->ListBox1->ListCount(), 3);
  const std::string k1 = RowKey(0), k2 = RowKey(1), k3 = RowKey(2);
  window_->p_ListInfo->Value(k1 + "#10", "p1:1");
  window_->p_ListInfo->Value(k2 + "#10", "p2:2");
  // In the stored cookie text a \x02 ends the cookie. Just one of the three items has this field,
  // which is enough for the mixed mark in ListBox2.
  window_->p_ListInfo->Value(k1 + "#15", "a=1\x02");
  window_->p_ListInfo->Value(k3 + "#4", "1");  // locked
  for (int r = 0; r < 3; ++r) window_->ListBox1->SetSelected(r, true);
  auto sheet = OpenSelected();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->p_SwindowButtonCHeck);
  EXPECT_EQ(sheet->EditField1->Text(), "---");
  EXPECT_EQ(sheet->EditField2->Text(), "---");
  ASSERT_EQ(sheet->ListBox2->ListCount(), 1);
  EXPECT_EQ(sheet->ListBox2->Cell(0, 0), "---");

  sheet->EditField1->SetText("*?q=1");
  sheet->ListBox2->AddRow("b=2");  // fetched after the mark: the items keep theirs
  sheet->PushButton1->Push();
  EXPECT_FALSE(sheet->IsOpen());
  EXPECT_TRUE(window_->ListBox1->Visible());
  EXPECT_EQ(Field(k1, 0), "http://h/1?q=1");
  EXPECT_EQ(Field(k2, 0), "http://u:pw@h/2?q=1");
  EXPECT_EQ(window_->ListBox1->Cell(1, 0), "http://h/2?q=1");  // shown without its password
  EXPECT_EQ(Field(k3, 0), "http://h/3");                       // locked: untouched
  EXPECT_EQ(window_->ListBox1->Cell(2, 0), "http://h/3");
  EXPECT_EQ(Field(k1, 10), "p1:1");
  EXPECT_EQ(Field(k2, 10), "p2:2");
  EXPECT_EQ(Field(k1, 15), "a=1\x02");
  EXPECT_EQ(Field(k2, 15), "<absent>");
}

// A sheet belongs to the item it was opened for. If the current item is another one when the sheet
// is confirmed, it closes and writes to neither item.
TEST_F(ItemSheetTest, ASheetWhoseItemMovedOnOrWhoseWindowClosedWritesNothing) {
  Queue({"http://h/a", "http://h/b"});
  const std::string opened = window_->p_StageIndex;
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->EditField3->SetText("Agent");
  window_->p_StageIndex = RowKey(0);  // the queue moved on
  sheet->PushButton1->Push();
  EXPECT_FALSE(sheet->IsOpen());
  EXPECT_EQ(Field(opened, 8), "<absent>");
  EXPECT_EQ(Field(RowKey(0), 8), "<absent>");

  // Puts the first item back as the current one so that the second sheet opens for it.
  window_->p_StageIndex = opened;
  auto second = OpenCurrent();
  ASSERT_TRUE(second);
  second->ListBox2->AddRow("c=1");
  window_->Close();  // closes its sheet too; the sheet no longer reaches it
  EXPECT_FALSE(second->IsOpen());
  EXPECT_FALSE(second->p_Swindow());
}

TEST_F(ItemSheetTest, ChoosersReadThePreferenceListsAsTheyStand) {
  // The empty entry between the two CRs is dropped, but the repeated p1:8080 is kept. With the
  // random entry in front that makes four menu rows.
  WriteListFile("ProxyList", "p1:8080\r\rp1:8080\rp2\r");
  // Lines read site, ID and password, split by tabs. Of the five lines the empty one is dropped;
  // the one without a tab and the one with an empty site both stay, which gives the four entries
  // expected below.
  WriteListFile("AuthorizationList",
                "http://a/\tid1\tpw1\nno-tab-line\n\n\tlone\tpw\nHTTP://A/\tid2\tpw2\n");
  // A line of two spaces counts as an entry, and Server appears again although the menu already
  // offers it as a built-in choice.
  WriteListFile("RefererList", "  \r\nServer\r\n");
  // The menu shows the part between the apostrophe and the semicolon, here Mine.
  myglobal::Pref.ScriptReferer = {"'Mine;x"};
  myglobal::Pref.ScriptDLFolder = {"'F1", "'F2;y"};
  Queue({"http://h/a"});
  // Field 19 keeps the chosen PopupMenu6 row as text: "11" comes back as list index 11, the last
  // of twelve rows, and as p_DirectoryDownload.
  window_->p_ListInfo->Value(window_->p_StageIndex + "#19", "11");
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  std::vector<std::string> proxies, referers;
  for (int i = 0; i < sheet->PopupMenu3->ListCount(); ++i)
    proxies.push_back(sheet->PopupMenu3->List(i));
  for (int i = 0; i < sheet->PopupMenu5->ListCount(); ++i)
    referers.push_back(sheet->PopupMenu5->List(i));
  EXPECT_EQ(proxies, (std::vector<std::string>{"ランダム", "p1:8080", "p1:8080", "p2"}));
  EXPECT_EQ(referers,
            (std::vector<std::string>{"Server", "index.html", "UserEdit", "  ", "Server", "Mine"}));
  ASSERT_EQ(sheet->PopupMenu7->ListCount(), 4);
  EXPECT_EQ(sheet->PopupMenu7->List(1), "no-tab-line");
  EXPECT_EQ(sheet->PopupMenu6->ListCount(), 12);
  EXPECT_EQ(sheet->PopupMenu6->ListIndex(), 11);
  EXPECT_EQ(sheet->p_DirectoryDownload, "11");
  sheet->PopupMenu7->SetListIndex(0);  // two entries of that site: the later one wins
  EXPECT_EQ(sheet->allEditfield1->Text(), "id2");
  EXPECT_EQ(sheet->allEditfield2->Text(), "pw2");
  sheet->PopupMenu7->SetListIndex(1);  // a line without TAB empties both
  EXPECT_EQ(sheet->allEditfield1->Text(), "");
  EXPECT_EQ(sheet->allEditfield2->Text(), "");
  // Setting the index from code runs the change handler just as a choice by the user would, and
  // the handler stores the index as text.
  sheet->PopupMenu1->SetListIndex(3);
  EXPECT_EQ(sheet->p_SameFileName, "3");
}

// The answers are served in the order they are added, one for each probe call below, so the
// scripts and the calls must be kept in step.
TEST_F(ItemSheetTest, TheProbeLineShowsTheAnswerOrTheFailure) {
  test::ScriptedHttpServer server;
  ASSERT_TRUE(server.Ok());
  // 1536000 bytes divided by 1024 give the 1,500 KB shown. No body follows the headers, so the
  // line has to be built from the headers alone.
  server.Add(test::Script::Answer(
      "HTTP/1.1 200 OK\r\nContent-Length: 1536000\r\nContent-Type: application/zip\r\n\r\n"));
  server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"));
  server.Add(test::Script::Answer("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
  server.Add(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Le"));  // cut short
  Queue({"http://h/a"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->EditField1->SetText(server.Url("/f.zip"));
  sheet->EditField2->SetText("");
  // The mixed mark is placed in the agent field and in a cookie row to prove that neither reaches
  // the request.
  sheet->EditField3->SetText("---");
  sheet->ListBox2->AddRow("a=1");
  sheet->ListBox2->AddRow("---");
  sheet->allEditfield1->SetText("user");
  // An ID without a password must not produce an Authorization header.
  sheet->allEditfield2->SetText("");
  auto line = [&] { return sheet->StaticText3->Text(); };
  // Starts one probe and waits for its text. The arrows are visible right after the call because
  // the handler returns while the request is still running, and they must be hidden again once the
  // line is filled.
  auto probe = [&](const std::string& expected) {
    sheet->BevelButton1_Action(*sheet->BevelButton1);
    EXPECT_TRUE(sheet->ChasingArrows2->Visible());
    EXPECT_TRUE(test::RunUntil([&] { return line() == expected; }, 15000)) << line();
    EXPECT_FALSE(sheet->ChasingArrows2->Visible());
  };
  probe("ダウンロード可能  /  f.zip  /  1,500 KB");
  const std::string request = server.Request(0);
  // Each cookie sent is followed by a semicolon and a space, the last one included.
  EXPECT_NE(request.find("Cookie: a=1; \r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("---"), std::string::npos) << request;
  EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
  EXPECT_EQ(request.find("Referer: " + server.Url("/")), request.find("Referer: "));
  probe("ダウンロード可能  /  f.zip  /   サイズ不明");
  probe("<404> Error  /  None  /  None");
  probe("<17> 不明 Error  /  None  /  None");

  // Refused starts: a beep and nothing else, no folder made from "---".
  sheet->p_DownloadFolder = "---";
  sheet->EditField1->SetText("FTP://h/x");
  sheet->BevelButton1_Action(*sheet->BevelButton1);
  sheet->EditField1->SetText("---");
  sheet->BevelButton1_Action(*sheet->BevelButton1);
  EXPECT_FALSE(sheet->ChasingArrows2->Visible());
  // The path is relative, so this looks in the working directory, where a folder named after the
  // mark would have appeared.
  EXPECT_FALSE(QDir("---").exists());
  // Brings back the URL remembered from the probes that ran; the two refused starts did not
  // replace it.
  sheet->PushButton6->Push();
  EXPECT_EQ(sheet->EditField1->Text(), server.Url("/f.zip"));
}

// Returns the first form window in the window list, so "newest" depends on that list starting with
// the latest window. It gives null when none is open, which lets RunUntil poll it.
pf::Ref<FormWindow> NewestFormWindow() {
  for (auto& w : pf::Window::List())
    if (auto f = w.As<FormWindow>()) return f;
  return nullptr;
}

// Follows one page through the sheet: its cookies are added to the list, its form opens in a form
// window, and that window writes the address and data back into the sheet.
TEST_F(ItemSheetTest, CookieFetchFillsTheListAndItsFormsComeBackAsTheItemsPost) {
  test::ScriptedHttpServer server;
  ASSERT_TRUE(server.Ok());
  const std::string page =
      "<html><form action=\"post.cgi\" method=\"post\"><input type=\"text\" name=\"q\" "
      "value=\"1\"><input type=\"submit\" name=\"go\" value=\"Send\"></form></html>";
  // The two cookie headers differ in case and both count. The text from the semicolon on is cut,
  // so "s=1; path=/" is listed as s=1.
  server.Add(
      test::Script::Answer("HTTP/1.1 200 OK\r\nSet-Cookie: s=1; path=/\r\nset-cookie: "
                           "t=2\r\nContent-Length: " +
                           std::to_string(page.size()) + "\r\n\r\n" + page));
  Queue({"http://h/a"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->ListBox2->AddRow("old=1");
  sheet->ListBox2->AddRow("---");
  sheet->EditField3->SetText("---");
  sheet->EditField5->SetText(server.Url("/dir/page.html"));
  sheet->PushButton4->Push();
  EXPECT_TRUE(sheet->ChasingArrows1->Visible());
  // Waits for the form window and the cookies together, without relying on which comes first. Four
  // rows are the two typed above plus the two received.
  ASSERT_TRUE(test::RunUntil(
      [&] { return NewestFormWindow() && sheet->ListBox2->ListCount() == 4; }, 10000));
  EXPECT_FALSE(sheet->ChasingArrows1->Visible());
  EXPECT_EQ(sheet->ListBox2->Cell(2, 0), "s=1");
  EXPECT_EQ(sheet->ListBox2->Cell(3, 0), "t=2");
  const std::string request = server.Request(0);
  // Cookies already in the list go out with the fetch, except the row holding the mixed mark.
  EXPECT_NE(request.find("Cookie: old=1; \r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("---"), std::string::npos) << request;

  auto form = NewestFormWindow();
  // The form window needs the page address to make the relative action absolute: post.cgi on
  // /dir/page.html becomes /dir/post.cgi.
  EXPECT_EQ(form->p_SendAddress, server.Url("/dir/page.html"));
  // False for forms that come from the cookie fetch; the form group in the next test sets it to
  // true.
  EXPECT_FALSE(form->p_RedirectForm);
  ASSERT_EQ(form->ListBox1->ListCount(), 2);
  // Hands the form to the sheet instead of sending it: the resolved action goes to the URL field,
  // the encoded data to allEditfield9, and the box is ticked because the method is post.
  form->PushButton5->Push();
  EXPECT_FALSE(form->IsOpen());
  EXPECT_EQ(sheet->EditField1->Text(), server.Url("/dir/post.cgi"));
  EXPECT_EQ(sheet->allEditfield9->Text(), "q=1&go=Send");
  EXPECT_TRUE(sheet->CheckBox1->Value());

  // The list handed to the download window as its jar, under the page's directory.
  sheet->PushButton9->Push();  // the mixed row stays out of the jar
  // A jar entry is the page's directory, \x01 and the cookie. In these literals a cookie name must
  // not begin with a hex digit, since the \x escape would swallow it.
  EXPECT_EQ(window_->p_Cookie, (std::vector<std::string>{server.Url("/dir/") + "\x01old=1",
                                                         server.Url("/dir/") + "\x01s=1",
                                                         server.Url("/dir/") + "\x01t=2"}));
  EXPECT_EQ(window_->Title(), "◆Downloader◆");
  // Row 1 is the mixed mark; once it is deleted, s=1 moves up into its place.
  sheet->ListBox2->SetListIndex(1);
  sheet->PushButton5->Push();  // "削除"
  EXPECT_EQ(sheet->ListBox2->ListCount(), 3);
  EXPECT_EQ(sheet->ListBox2->Cell(1, 0), "s=1");

  // A form window whose sheet closed hands nothing over and stays harmless.
  auto late = pf::NewWindow<FormWindow>();
  late->p_MItemInfoWindow = sheet.Shared();
  // A form's source ends with the bytes 0 and 1. The length has to be given to std::string,
  // because a plain literal would end at the zero byte.
  late->MP_InSoce("<form action=x method=post><input name=a value=b>" + std::string("\0\x01", 2));
  sheet->PushButton2->Push();
  late->PushButton5->Push();
  // A fresh window is needed for the second button, since the first one was used up by handing
  // over. Sending with no sheet behind it must still close the window.
  late = pf::NewWindow<FormWindow>();
  late->p_MItemInfoWindow = sheet.Shared();
  late->PushButton1->Push();
  EXPECT_FALSE(late->IsOpen());
}

// Here the form is really sent: the first scripted answer delivers the page, the second the text
// whose URLs fill the sheet's list.
TEST_F(ItemSheetTest, AFormSentFromTheFormGroupListsTheAnswersURLs) {
  test::ScriptedHttpServer server;
  ASSERT_TRUE(server.Ok());
  // Mixed-case names check that the source is normalised before it is parsed, and the
  // commented-out input checks that comments are removed first.
  const std::string page =
      "<form ACTION=\"/send\" METHOD=\"GET\"><Input Type=\"hidden\" Name=\"k\" "
      "Value=\"v w\"><!-- <input name=\"gone\"> --></form>";
  server.Add(test::Script::Answer(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" + page));
  // A URL ends at a space, a closing bracket or a quote, so none of these may appear in the three
  // rows.
  const std::string answer = "see http://a/1.zip and (http://b/2.zip), \"http://c/\"";
  server.Add(test::Script::Answer(
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(answer.size()) + "\r\n\r\n" + answer));
  Queue({"http://h/a"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->allEditfield8->SetText(server.Url("/f/index.html"));
  sheet->PushButton7->Push();
  // The button stays disabled until a row of the URL list is selected, as checked further down.
  EXPECT_FALSE(sheet->PushButton8->Enabled());
  ASSERT_TRUE(test::RunUntil([&] { return NewestFormWindow() != nullptr; }, 10000));
  auto form = NewestFormWindow();
  EXPECT_TRUE(form->p_RedirectForm);
  EXPECT_TRUE(form->p_GETCheck);
  ASSERT_EQ(form->ListBox1->ListCount(), 1);  // the commented-out field is gone
  form->PushButton1->Push();
  ASSERT_TRUE(test::RunUntil([&] { return sheet->ListBox1->ListCount() == 3; }, 10000));
  EXPECT_EQ(sheet->ListBox1->Cell(0, 0), "http://a/1.zip");
  EXPECT_EQ(sheet->ListBox1->Cell(1, 0), "http://b/2.zip");
  EXPECT_EQ(sheet->ListBox1->Cell(2, 0), "http://c/");
  EXPECT_TRUE(sheet->BevelButton2->Enabled());
  // Request 0 fetched the page, so the form is request 1. For GET the data follows the action
  // after a question mark, and the space at the end of the expected text proves that nothing comes
  // after v+w.
  const std::string sent = server.Request(1);
  EXPECT_EQ(sent.rfind("GET /send?k=v+w ", 0), 0u) << sent;
  sheet->ListBox1->SetListIndex(1);
  EXPECT_TRUE(sheet->PushButton8->Enabled());
  sheet->PushButton8->Push();
  EXPECT_EQ(sheet->EditField1->Text(), "http://b/2.zip");

  // "HTMLソース解析": row 1 opens one more scrap window with the answer's page source at its
  // stored place; row 0 does nothing.
  auto oldFactory = ScrapWindowBase::SetFactory([] { return pf::NewWindow<TakingScrapWindow>(); });
  myglobal::Pref.ScrapWindowHeight = 300;
  myglobal::Pref.ScrapWindowWidth = 410;
  ASSERT_EQ(sheet->BevelButton2->ListCount(), 2);
  EXPECT_EQ(sheet->BevelButton2->List(1), "スクラップウインドウに出力");
  // Counted before the menu is used, so that the row doing nothing and the two windows opened
  // later are measured from the same point.
  const int before = pf::Window::Count();
  responder_->Push(pf::DialogAnswer::Choose("抽出ウインドウに出力"));
  sheet->BevelButton2->Push();
  EXPECT_EQ(pf::Window::Count(), before);
  // Done twice to show that a new window opens each time instead of an open one being used again.
  for (int i = 0; i < 2; ++i) {
    responder_->Push(pf::DialogAnswer::Choose("スクラップウインドウに出力"));
    sheet->BevelButton2->Push();
  }
  EXPECT_EQ(pf::Window::Count(), before + 2);
  // Both new windows received the same text and size, so it does not matter which of them is
  // returned.
  auto scrap = ScrapWindowBase::Open().As<TakingScrapWindow>();
  ASSERT_TRUE(scrap);
  EXPECT_EQ(scrap->editorText, answer);
  EXPECT_EQ(scrap->Width(), 410);
  EXPECT_EQ(scrap->Height(), 300);
  // The factory is static, so the earlier one is put back for the tests that follow.
  ScrapWindowBase::SetFactory(oldFactory);
}

TEST_F(ItemSheetTest, TheFourTabsDrawWithoutCutCaptions) {
  Queue({"http://example.org/dir/file.zip"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  sheet->StaticText3->SetText("ダウンロード可能  /  file.zip  /  1,500 KB");
  // Pictures are written just when this environment variable names a folder; otherwise the tabs
  // are still drawn and checked.
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  for (int page = 0; page < 4; ++page) {
    sheet->TabPanel1->SetValue(page);
    QImage img = sheet->TopWidget()->grab().toImage();
    // The image is measured in device pixels, so this equality assumes a device pixel ratio of 1.
    EXPECT_EQ(img.width(), sheet->Width());
    if (!dir.isEmpty()) img.save(QDir(dir).filePath(QString("itemsheet-%1.png").arg(page + 1)));
  }
  for (pf::Control* c : sheet->Controls()) {
    auto* label = dynamic_cast<pf::Label*>(c);
    // These two labels show a folder path and a probe result, whose length varies, so they are
    // left out of the check.
    if (!label || label->Name() == "StaticText6" || label->Name() == "StaticText3") continue;
    const QFontMetrics m(c->Widget()->font());
    // Compares the text width in the label's own font with the label's width, allowing two pixels
    // over.
    EXPECT_LE(m.horizontalAdvance(QString::fromStdString(label->Text())), c->Width() + 2)
        << label->Name();
  }
}

}  // namespace

namespace {

// Reuses the sheet fixture unchanged and gives the form window tests a suite name of their own.
class FormWindowTest : public ItemSheetTest {};

TEST_F(FormWindowTest, TheEditorsFollowTheSelectedRowAndTheWindowDraws) {
  auto form = pf::NewWindow<FormWindow>();
  // Two forms, each closed by the bytes 0 and 1, give two entries in PopupMenu3. The rows listed
  // are the six fields of the first form; the second has none.
  form->MP_InSoce(
      "<form action=\"x\" method=\"post\"><input type=\"text\" name=\"t\" value=\"abc\">"
      "<input type=\"password\" name=\"pw\" value=\"secret\">"
      "<input type=\"checkbox\" name=\"c\" value=\"on\">"
      "<input type=\"radio\" name=\"r\" value=\"1\"><input type=\"radio\" name=\"R\" value=\"2\">"
      "<select name=\"s\"><option value=\"a\"><option value=\"b\"></select>" +
      std::string("\0\x01", 2) + "<form action=y method=get>" + std::string("\0\x01", 2));
  ASSERT_EQ(form->PopupMenu3->ListCount(), 2);
  EXPECT_EQ(form->PopupMenu3->List(1), "Form 2");
  ASSERT_EQ(form->ListBox1->ListCount(), 6);
  auto& list = *form->ListBox1;
  list.SetListIndex(0);
  EXPECT_TRUE(form->EditField1->Enabled());
  EXPECT_EQ(form->StaticText1->Text(), "t");
  EXPECT_EQ(form->EditField1->Text(), "abc");
  form->EditField1->SetText("typed");
  list.SetListIndex(2);  // the pending text goes into row 0; the check box serves row 2
  EXPECT_EQ(list.Cell(0, 2), "typed");
  EXPECT_FALSE(form->EditField1->Enabled());
  EXPECT_TRUE(form->CheckBox1->Enabled());
  // Ticking copies the check box's own value from column 3 into column 2 and unticking empties it;
  // an empty value is what makes the form data skip the box.
  form->CheckBox1->SetValue(true);
  EXPECT_EQ(list.Cell(2, 2), "on");
  form->CheckBox1->SetValue(false);
  EXPECT_EQ(list.Cell(2, 2), "");
  // Radio names are grouped with case aside. No radio in the source was checked, so selecting the
  // row marks the first of the group straight away.
  list.SetListIndex(3);  // radio group "r"/"R": the first is chosen at once
  EXPECT_EQ(form->PopupMenu2->ListCount(), 2);
  EXPECT_EQ(list.Cell(3, 3), "checked");
  // The mark moves from row 3 to row 4, so the group never has two rows that would both be sent.
  form->PopupMenu2->SetListIndex(1);
  EXPECT_EQ(list.Cell(3, 3), "");
  EXPECT_EQ(list.Cell(4, 3), "checked");
  // No option was marked as selected, so opening the row writes the first one, a, as the value.
  list.SetListIndex(5);
  EXPECT_EQ(list.Cell(5, 2), "a");
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  QImage img = form->TopWidget()->grab().toImage();
  if (!dir.isEmpty()) img.save(QDir(dir).filePath("formwindow.png"));
  EXPECT_EQ(img.width(), form->Width());
  // Deletes the selected row, and with no selection left the button disables itself.
  form->PushButton4->Push();
  EXPECT_EQ(list.ListCount(), 5);
  EXPECT_FALSE(form->PushButton4->Enabled());
}

}  // namespace

namespace {

// The rows share one sheet and build on each other: the ID typed in the third is still there in
// the fourth. Moving or removing a row changes what the later ones test.
TEST_F(ItemSheetTest, TheProbeRequestFollowsTheControls) {
  test::ScriptedHttpServer server;
  ASSERT_TRUE(server.Ok());
  // A fallback answer serves any number of requests, so rows can be added without adding scripts.
  server.SetFallback(test::Script::Answer("HTTP/1.1 200 OK\r\nContent-Length: 2048\r\n\r\n"));
  // The blank first line is skipped, which leaves the scripted server as the one proxy a random
  // choice can draw. The .invalid host never resolves, so a request that bypassed the proxy would
  // not arrive.
  WriteListFile("ProxyList", "\r\n127.0.0.1:" + std::to_string(server.Port()) + "\r\n");
  Queue({"http://h/a"});
  auto sheet = OpenCurrent();
  ASSERT_TRUE(sheet);
  struct Row {
    const char* name;
    void (*edit)(Sheet&);
    const char* line;   // the expected information line's status
    const char* sent;   // bytes the request holds ("" for no request)
    const char* never;  // bytes it must not hold
  } rows[] = {
      {"random proxy: the whole URL to the list's entry",
       [](Sheet& s) { s.EditField2->SetText("ランダム"); }, "ダウンロード可能",
       "GET http://example.invalid/f.bin ", "Authorization"},
      {"a port without host is refused", [](Sheet& s) { s.EditField2->SetText(":8080"); },
       "プロキシ不正 Error", "", ""},
      {"ID without PASS sends no credentials",
       [](Sheet& s) {
         // Replaces the refused :8080 of the row before, which would otherwise stop this probe as
         // well.
         s.EditField2->SetText("ランダム");
         s.allEditfield1->SetText("me");
       },
       "ダウンロード可能", "GET ", "Authorization"},
      {"PASS with every-request mode",
       [](Sheet& s) {
         // With the ID from the previous row this makes me:pw, which is bWU6cHc= in Base64.
         s.allEditfield2->SetText("pw");
         s.PopupMenu13->SetListIndex(1);
       },
       "ダウンロード可能", "Authorization: Basic bWU6cHc=\r\n", ""},
      {"POST ticked sends the body",
       [](Sheet& s) {
         s.allEditfield9->SetText("a=1");
         // Emptying the password is enough to stop the credentials, although the ID stays filled
         // in.
         s.allEditfield2->SetText("");
       },
       "ダウンロード可能", "POST http://example.invalid/f.bin ", "Authorization"},
      {"POST unticked sends none", [](Sheet& s) { s.CheckBox1->SetValue(false); },
       "ダウンロード可能", "GET ", "a=1"},
  };
  // Counts just the requests that reach the server. The refused proxy row sends none, so the row
  // number cannot serve as the index.
  int requests = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    sheet->EditField1->SetText("http://example.invalid/f.bin");
    // Emptied so that the wait below ends on this row's result and not on the text left by the row
    // before.
    sheet->StaticText3->SetText("");
    r.edit(*sheet);
    sheet->BevelButton1_Action(*sheet->BevelButton1);
    ASSERT_TRUE(test::RunUntil([&] { return !sheet->StaticText3->Text().empty(); }, 10000));
    EXPECT_EQ(sheet->StaticText3->Text().rfind(r.line, 0), 0u) << sheet->StaticText3->Text();
    if (*r.sent == 0) continue;
    ASSERT_TRUE(server.WaitForRequest(requests));
    const std::string request = server.Request(requests++);
    EXPECT_NE(request.find(r.sent), std::string::npos) << request;
    if (*r.never) {
      EXPECT_EQ(request.find(r.never), std::string::npos) << request;
    }
  }
}

}  // namespace
