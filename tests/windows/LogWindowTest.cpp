#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

#include "WindowsProfile.h"
#include "app/App.h"
#include "app/DownloadWindowBase.h"
#include "app/LogModule.h"
#include "app/S_Menu.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuItem.h"
#include "support/RunUntil.h"
#include "windows/log/LogWindow.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A download window that keeps the URL texts it is handed.
class TakingWindow : public DownloadWindowBase {
 public:
  void MP_ReadDownloadList(const std::string& text, const std::string& referer,
                           bool translateNow) override {
    taken.push_back(text + "|" + referer + (translateNow ? "|now" : ""));
  }
  void MP_ListRead(const std::string&) override {}
  std::vector<std::string> taken;

 protected:
  void CreateControls() override { add<SelListBox>("ListBox1", {0, 0, 100, 100}); }
};

class LogWindowTest : public windows_test::WindowsProfile {
 protected:
  void SetUp() override {
    WindowsProfile::SetUp();
    LogWindow::Install();
  }
  std::string logs() const { return docs + "/Quorvin/logs/"; }
  static pf::Ref<LogWindow> Shared() { return LogWindowBase::Shared().As<LogWindow>(); }
  static Rows RowsOf(LogWindow& w) {
    Rows rows;
    for (int r = 0; r < w.Listbox1->ListCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < 6; ++c) rows.back().push_back(w.Listbox1->Cell(r, c));
    }
    return rows;
  }
  static QTreeView* Tree(LogWindow& w) { return static_cast<QTreeView*>(w.Listbox1->Widget()); }
  static QPoint RowCentre(LogWindow& w, int row) {
    return Tree(w)->visualRect(Tree(w)->model()->index(row, 0)).center();
  }
};

TEST_F(LogWindowTest, OneWindowWithThreeTabsThatClosesIntoThePreferences) {
  auto w = Shared();
  ASSERT_TRUE(w);
  EXPECT_TRUE(myglobal::g_LogwindowCheck);
  EXPECT_EQ(LogWindowBase::Shared().get(), w.get());
  EXPECT_EQ(w->Title(), "");
  EXPECT_EQ(w->Width(), 448);
  EXPECT_EQ(w->Height(), 183);
  EXPECT_EQ(w->MinWidth(), 64);
  ASSERT_EQ(w->PagePanel1->PageCount(), 3);
  EXPECT_EQ(w->PagePanel1->Value(), 0);
  EXPECT_EQ(w->PagePanel1->Caption(0), S_WindowText::LogWindow_DownloadHistory());
  EXPECT_EQ(w->PagePanel1->Caption(2), S_WindowText::LogWindow_Free());
  EXPECT_EQ(w->Listbox1->ColumnCount(), 6);
  EXPECT_EQ(w->Listbox1->Heading(1), S_WindowText::LogWindow_URL());
  EXPECT_EQ(w->Listbox1->Heading(4), S_WindowText::LogWindow_TimeStamp());
  EXPECT_EQ(w->Listbox1->Heading(5), "コメント");
  EXPECT_TRUE(w->EditField1->ReadOnly());
  EXPECT_FALSE(w->ContextTextArea1->ReadOnly());
  EXPECT_EQ(w->Timer1.Mode(), pf::Timer::kOff);
  EXPECT_EQ(w->Timer1.Window(), w.get());

  // Resizing takes the pages' controls along on all four sides.
  w->SetWidth(600);
  w->SetHeight(300);
  EXPECT_EQ(w->Listbox1->Width(), 452 + 152);
  EXPECT_EQ(w->ContextTextArea1->Height(), 127 + 117);

  w->Listbox1->AddRow("x");
  w->EditField1->SetText("err");
  w->ContextTextArea1->SetText("free");
  EXPECT_TRUE(w->TryClose(false));
  EXPECT_FALSE(myglobal::g_LogwindowCheck);
  EXPECT_EQ(myglobal::Pref.LogwindowWidth, 600);
  EXPECT_EQ(myglobal::Pref.LogwindowHeight, 300);
  EXPECT_EQ(myglobal::Pref.LogwindowLeft, w->Left());
  EXPECT_FALSE(LogWindowBase::Open());
  auto fresh = Shared();
  EXPECT_NE(fresh.get(), w.get());
  EXPECT_EQ(fresh->Listbox1->ListCount(), 0);
  EXPECT_EQ(fresh->ContextTextArea1->Text(), "");
}

// Fields 2, 4, 3, 5, 1, 6 of each line become the six columns, in file order, for every
// line end and for lines of any number of fields.
TEST_F(LogWindowTest, TheDayFileBecomesRowsWithTheColumnsSwapped) {
  const std::vector<std::string> lines{
      "10:00:01\tOK 分割DL\tf.zip\thttp://a/f.zip\t1,024 KB\tメモ",
      "10:00:02\tError 404\tg.zip",  // three fields
      "t\tr\tf\tu\ts\tc\tseventh\teighth",
      "",
      "no tab at all",
  };
  const Rows expected{
      {"OK 分割DL", "http://a/f.zip", "f.zip", "1,024 KB", "10:00:01", "メモ"},
      {"Error 404", "", "g.zip", "", "10:00:02", ""},
      {"r", "u", "f", "s", "t", "c"},
      {"", "", "", "", "", ""},
      {"", "", "", "", "no tab at all", ""},
  };
  for (const std::string end : {"\n", "\r", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : end == "\r" ? "CR" : "CRLF");
    std::string file;
    for (const std::string& line : lines) file += line + end;
    Write(logs() + "20240305_log.txt", file);
    auto w = Shared();
    w->Listbox1->AddRow("left over");
    w->MP_LogRead();
    EXPECT_EQ(RowsOf(*w), expected);
    EXPECT_TRUE(w->Listbox1->Visible());
    w->Close();
  }
  // No line end after the last line either.
  Write(logs() + "20240305_log.txt", "a\tOK\r\nb\tError");
  auto w = Shared();
  w->MP_LogRead();
  ASSERT_EQ(w->Listbox1->ListCount(), 2);
  EXPECT_EQ(w->Listbox1->Cell(1, 0), "Error");
}

TEST_F(LogWindowTest, TheDayIsTakenAtTheMomentOfReading) {
  Write(logs() + "20241231_log.txt", "23:59:58\tOK\tlast.zip\n");
  Write(logs() + "20240305_log.txt", "09:00:00\tOK\tfirst.zip\n");
  auto w = Shared();
  w->MP_LogRead();
  EXPECT_EQ(w->Listbox1->Cell(0, 2), "first.zip");
  clock.SetNowUnixSeconds(1735689599);  // 2024-12-31 23:59:59
  w->MP_LogRead();
  ASSERT_EQ(w->Listbox1->ListCount(), 1);
  EXPECT_EQ(w->Listbox1->Cell(0, 2), "last.zip");

  struct Probe : LogWindow {
    using LogWindow::MP_SaveTime;
    using LogWindow::MP_zeroset;
  };
  auto probe = pf::NewWindow<Probe>();
  EXPECT_EQ(probe->MP_SaveTime(), "20241231");
  for (auto [n, text] :
       std::vector<std::pair<int, std::string>>{{0, "00"}, {7, "07"}, {12, "12"}, {2024, "2024"}})
    EXPECT_EQ(probe->MP_zeroset(n), text) << n;
}

TEST_F(LogWindowTest, ALongHistoryIsScrolledToItsLastRow) {
  std::string file;
  for (int i = 0; i < 300; ++i) file += "10:00:00\tOK\tf" + std::to_string(i) + ".zip\n";
  Write(logs() + "20240305_log.txt", file);
  auto w = Shared();
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  w->MP_LogRead();
  ASSERT_EQ(w->Listbox1->ListCount(), 300);
  test::RunFor(20);
  QTreeView* tree = Tree(*w);
  const QRect last = tree->visualRect(tree->model()->index(299, 0));
  EXPECT_GE(last.top(), 0);
  EXPECT_LE(last.bottom(), tree->viewport()->height());
  EXPECT_GE(last.bottom() + last.height(), tree->viewport()->height());  // the last page
  EXPECT_GT(w->Listbox1->ScrollPosition(), 250);
}

// backuplog.txt first, the day file when it is missing; nothing at all without "logs" or
// the log folder, and nothing is ever created.
TEST_F(LogWindowTest, TheRunFileAndItsFallbacks) {
  const std::string chosen = root + "/history";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    Rows rows;
  };
  const Rows before{{"before", "", "", "", "", ""}};
  const Case cases[] = {
      {"both files",
       [&] {
         Write(logs() + "backuplog.txt", "1\tbackup\n");
         Write(logs() + "20240305_log.txt", "2\tday\n");
       },
       {{"backup", "", "", "", "1", ""}}},
      {"day file only",
       [&] { Write(logs() + "20240305_log.txt", "2\tday\n"); },
       {{"day", "", "", "", "2", ""}}},
      {"logs empty", [&] { std::filesystem::create_directories(logs()); }, before},
      {"no logs", [&] { std::filesystem::create_directories(docs + "/Quorvin"); }, before},
      {"no log folder", [] {}, before},
      {"chosen folder",
       [&] {
         Write(chosen + "/logs/backuplog.txt", "3\tchosen\n");
         Write(logs() + "backuplog.txt", "1\tbackup\n");
         myglobal::Pref.DownloadRirekiFolder = chosen;
       },
       {{"chosen", "", "", "", "3", ""}}},
      {"chosen folder gone",
       [&] {
         Write(logs() + "backuplog.txt", "1\tbackup\n");
         myglobal::Pref.DownloadRirekiFolder = chosen;
       },
       {{"backup", "", "", "", "1", ""}}},
      {"a folder by the file's name",
       [&] { std::filesystem::create_directories(logs() + "backuplog.txt"); },
       {}},
      {"a FIFO by the file's name",
       [&] {
         std::filesystem::create_directories(logs());
         ASSERT_EQ(mkfifo((logs() + "backuplog.txt").c_str(), 0600), 0);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(docs);
    std::filesystem::remove_all(chosen);
    std::filesystem::create_directories(docs);
    myglobal::Pref.DownloadRirekiFolder.clear();
    c.prepare();
    const bool hadQuorvin = Exists(docs + "/Quorvin"), hadLogs = Exists(logs());
    auto w = Shared();
    w->Listbox1->AddRow("before");
    w->MP_LogRead2();
    EXPECT_EQ(RowsOf(*w), c.rows);
    EXPECT_TRUE(w->Listbox1->Visible());
    EXPECT_EQ(Exists(docs + "/Quorvin"), hadQuorvin);
    EXPECT_EQ(Exists(logs()), hadLogs);
    w->Close();
  }
}

// The rows show what the writers wrote; texts of older files are shown as they are, as
// plain text, except for the user:password@ of their URLs.
TEST_F(LogWindowTest, RowsReadBackWhatTheWritersWroteWithoutPasswords) {
  myglobal::Pref.Log_hozon = 1;
  LogModule::MG_Log("OK", "http://a/1", "1.zip", "1 KB", "");
  LogModule::MG_Log("Error x", "http://a/2", "2.zip", "", "note");
  auto w = Shared();
  w->MP_LogRead2();  // no backuplog.txt: today's day file
  EXPECT_EQ(RowsOf(*w), (Rows{{"OK", "http://a/1", "1.zip", "1 KB", "12:00:00", ""},
                              {"Error x", "http://a/2", "2.zip", "", "12:00:00", "note"}}));

  Write(logs() + "20240305_log.txt",
        "08:00:00\t<b>OK</b>\t&amp;.zip\thttps://me:secret@host/f\t1 KB\tfrom ftp://u:p@h/\n");
  w->MP_LogRead();
  EXPECT_EQ(
      RowsOf(*w),
      (Rows{{"<b>OK</b>", "https://host/f", "&amp;.zip", "1 KB", "08:00:00", "from ftp://h/"}}));
  EXPECT_EQ(Tree(*w)->model()->index(0, 0).data().toString(), "<b>OK</b>");
}

// A live row goes to the end of an open window, which scrolls to it; a closed window is
// left alone by every writer.
TEST_F(LogWindowTest, WritersFillAnOpenWindowAndNeverOpenOne) {
  myglobal::Pref.Log_kiroku = 1;
  myglobal::Pref.ErrorLogCheck = 1;
  auto w = Shared();
  LogModule::MG_Log("OK", "http://a/1", "1.zip", "1 KB", "c");
  LogModule::MG_ErrorLogPrint("boom");
  EXPECT_EQ(RowsOf(*w), (Rows{{"OK", "http://a/1", "1.zip", "1 KB", "12:00:00", "c"}}));
  EXPECT_EQ(w->EditField1->Text(), myglobal::g_ErrorLog);
  w->TryClose(false);
  LogModule::MG_Log("OK", "http://a/2", "2.zip", "", "");
  LogModule::MG_ErrorLogPrint("again");
  EXPECT_FALSE(LogWindowBase::Open());
}

TEST_F(LogWindowTest, StripesOnOddRowsAndRedTextOnErrorRows) {
  auto w = Shared();
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  // Wide enough for the URL column: at 448 the fixed columns leave it nothing.
  w->SetWidth(760);
  w->SetHeight(260);
  const std::vector<std::string> results{
      "OK 検証済", "Error 保存キャンセル", "ERROR 404", "Erro", "OK", "error"};
  for (const std::string& r : results)
    w->MP_LogList(r, "http://h/x", "x.zip", "12:00:00", "1 KB", "c");
  test::RunFor(30);
  QTreeView* tree = Tree(*w);
  Render(*w, "log-window-rows");
  const QImage img = tree->viewport()->grab().toImage();
  const QColor stripe(0xED, 0xF3, 0xFE);
  auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
  for (int row = 0; row < static_cast<int>(results.size()); ++row) {
    SCOPED_TRACE(results[row]);
    const QRect rect = tree->visualRect(tree->model()->index(row, 0));
    // The background right of the size column's short text.
    const int sizeRight = tree->header()->sectionPosition(3) + tree->header()->sectionSize(3) - 3;
    const QColor back = img.pixelColor(sizeRight, rect.center().y());
    if (row % 2)
      EXPECT_EQ(back, stripe);
    else
      EXPECT_NE(back, stripe);
    const bool error = results[row].rfind("Error", 0) == 0 || results[row].rfind("ERROR", 0) == 0 ||
                       results[row].rfind("error", 0) == 0;
    for (int col = 0; col < 6; ++col) {
      bool red = false;
      const int x0 = tree->header()->sectionPosition(col);
      for (int x = x0; x < x0 + tree->header()->sectionSize(col) && !red; ++x)
        for (int y = rect.top(); y <= rect.bottom() && !red; ++y)
          red = reddish(img.pixelColor(x, y));
      EXPECT_EQ(red, error) << "column " << col;
    }
  }
}

TEST_F(LogWindowTest, DoubleClickSendsTheUrlToTheNewestDownloadWindow) {
  auto w = Shared();
  w->MP_LogList("OK", "http://h/one", "one", "", "", "");
  w->MP_LogList("OK", "http://h/two", "two", "", "", "");
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  test::RunFor(20);
  QWidget* viewport = Tree(*w)->viewport();
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowCentre(*w, 1));  // no window: dropped
  EXPECT_EQ(w->Listbox1->ListIndex(), 1);

  auto older = pf::NewWindow<TakingWindow>();
  auto newer = pf::NewWindow<TakingWindow>();
  myglobal::MG_DownloadWindowToroku(older);
  myglobal::MG_DownloadWindowToroku(newer);
  w->Show();
  ASSERT_TRUE(test::RunUntil([&] { return w->TopWidget()->isActiveWindow(); }));
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowCentre(*w, 1));
  EXPECT_EQ(newer->taken, std::vector<std::string>{"http://h/two|"});
  EXPECT_TRUE(older->taken.empty());
  EXPECT_TRUE(w->IsOpen());

  w->Listbox1->SetListIndex(-1);
  w->Listbox1->Event_DoubleClick();  // nothing selected: nothing sent
  EXPECT_EQ(newer->taken.size(), 1u);
}

TEST_F(LogWindowTest, TheListsMenuCopiesTheSelectedUrl) {
  auto w = Shared();
  w->MP_LogList("OK", "http://h/one", "one", "", "", "");
  w->MP_LogList("OK", "http://h/two?a=1&b=2", "two", "", "", "");
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  test::RunFor(20);
  pf::SetClipboardText("kept");
  QWidget* viewport = Tree(*w)->viewport();
  w->Listbox1->SetListIndex(-1);
  QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, viewport->height() - 3));
  EXPECT_TRUE(responder->Log().empty());  // no selected row: no menu
  EXPECT_EQ(pf::ClipboardText(), "kept");

  w->Listbox1->SetListIndex(1);
  responder->Push(pf::DialogAnswer::Choose(S_Menu::Copy()));
  QTest::mouseClick(viewport, Qt::RightButton, {}, RowCentre(*w, 1));
  ASSERT_EQ(responder->Log().size(), 1u);
  EXPECT_EQ(responder->Log()[0].choices, std::vector<std::string>{S_Menu::Copy()});
  EXPECT_EQ(pf::ClipboardText(), "http://h/two?a=1&b=2");

  // The error-log page offers only what a read-only text allows.
  w->EditField1->SetText("one line");
  w->EditField1->SetSelStart(0);
  w->EditField1->SetSelLength(3);
  pf::MenuItem base;
  EXPECT_TRUE(w->EditField1->Event_ConstructContextualMenu(base, 0, 0));
  std::vector<std::string> items;
  for (int i = 0; i < base.Count(); ++i) items.push_back(base.Item(i).Text());
  EXPECT_EQ(items, (std::vector<std::string>{S_Menu::Copy(), "-", S_Menu::SelAll()}));
}

TEST_F(LogWindowTest, PrintAppendsTheTextAndALineEnd) {
  auto w = Shared();
  w->MP_print("a\r");
  EXPECT_EQ(w->ContextTextArea1->Text(), "a\r\r");
  w->MP_print(42);
  EXPECT_EQ(w->ContextTextArea1->Text(), "a\r\r42\r");
  w->MP_print("<b>not bold</b>");
  EXPECT_EQ(w->ContextTextArea1->Text(), "a\r\r42\r<b>not bold</b>\r");
}

// The log menu commands place a new window where the last one closed, and fill it.
TEST_F(LogWindowTest, TheMenuCommandsRestoreTheGeometryAndFillTheWindow) {
  App app;
  myglobal::Pref.Log_kiroku = 1;
  myglobal::g_ErrorLog = "05-12:00:00  boom\r";
  Write(logs() + "backuplog.txt", "11:00:00\tOK\tf.zip\thttp://h/f\n");
  EXPECT_TRUE(app._menu_logwindow_Action());
  auto w = LogWindowBase::Open().As<LogWindow>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Width(), 448);  // nothing stored yet
  EXPECT_EQ(w->Listbox1->ListCount(), 1);
  EXPECT_EQ(w->EditField1->Text(), myglobal::g_ErrorLog);
  ASSERT_TRUE(test::RunUntil([&] { return w->Visible(); }));
  w->SetLeft(140);
  w->SetTop(120);
  w->SetWidth(520);
  w->SetHeight(240);
  test::RunFor(20);
  const int left = w->Left(), top = w->Top();
  EXPECT_FALSE(app._menu_logwindow_Action());  // its own page: closes
  EXPECT_FALSE(w->IsOpen());
  EXPECT_EQ(myglobal::Pref.LogwindowWidth, 520);

  EXPECT_TRUE(app._menu_Errorlog_Action());
  auto again = LogWindowBase::Open().As<LogWindow>();
  ASSERT_TRUE(again);
  test::RunFor(20);
  EXPECT_EQ(again->Left(), left);
  EXPECT_EQ(again->Top(), top);
  EXPECT_EQ(again->Width(), 520);
  EXPECT_EQ(again->Height(), 240);
  EXPECT_EQ(again->PagePanel1->Value(), 1);
  EXPECT_EQ(again->Listbox1->ListCount(), 1);
  Render(*again, "log-window-errorlog");
}

}  // namespace
