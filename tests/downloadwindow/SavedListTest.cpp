// The saved window list through real headless windows: save, restore, delete, and the saves
// of the queue's start, its progress and the window's close.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>

#include "WindowFixture.h"
#include "app/LogModule.h"
#include "app/SavedListNumbers.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/ListEndJournal.h"
#include "downloadwindow/QueueHooks.h"
#include "downloadwindow/SavedListFile.h"
#include "downloadwindow/SavedWindowList.h"
#include "platform/ui/Desktop.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

using namespace std::string_literals;

class ListWindow : public DownloadWindow {
 public:
  using DownloadWindow::_menu_del_Action;
  using DownloadWindow::LabelCount;
  using DownloadWindow::ListBox1_KeyDown;
  using DownloadWindow::MP_ItemError;
  using DownloadWindow::MP_ListWrite;
  using DownloadWindow::MP_RecordEnd;
  using DownloadWindow::MP_SaveListDelete;
  using DownloadWindow::MP_SelDelete;
  bool Reading() const { return MP_ListBeingRead(); }
};

class SavedList : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    myglobal::Pref.SDLwindowListSave = 1;
  }
  pf::Ref<ListWindow> NewWindow() { return pf::NewWindow<ListWindow>(); }
  static pf::FolderItem ListFile(int number) {
    return prefs::PreferenceFolder::Find().Child("SDLlist_" + std::to_string(number));
  }
  static std::string Read(const pf::FolderItem& f) {
    std::ifstream in(f.NativePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // List `number` and its end journal as a crash leaves them, under a number nobody holds.
  static int Orphan(int number) {
    const int to = number + 1000;
    pf::FolderItem file = ListFile(number);
    pf::FolderItem journal = file.Parent().Child(file.Name() + ".ended");
    EXPECT_TRUE(file.Rename(ListFile(to).Name()));
    if (journal.Exists()) {
      EXPECT_TRUE(journal.Rename(ListFile(to).Name() + ".ended"));
    }
    return to;
  }
  static void Write(const pf::FolderItem& f, const std::string& bytes) {
    ASSERT_TRUE(prefs::PreferenceFolder::Ensure());
    std::ofstream(f.NativePath(), std::ios::binary) << bytes;
  }
  static std::string Field(ListWindow& w, const std::string& key, int n) {
    return w.p_ListInfo->Lookup(ItemStore::Key(key, n), "<absent>"s);
  }
  static std::string Line(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string values[25];
    for (const auto& [n, v] : fields) values[n] = v;
    std::string line;
    for (const std::string& v : values) line += v + "\0\1"s;
    return line;
  }
  static std::string Header(int height, const std::string& split = "1",
                            const std::string& curl = "0", const std::string& end = "\n") {
    std::string h = "30" + end + "40" + end + "500" + end + std::to_string(height) + end + split +
                    end + curl + end;
    for (int i = 0; i < 20; ++i) h += end;
    return h;
  }
};

TEST_F(SavedList, AWindowComesBackWholeInAnotherWindow) {
  auto a = NewWindow();
  a->MP_ReadDownloadList("http://user:pw@h/1.zip\rhttp://h/2.zip\rhttp://h/3.zip", "", false);
  a->p_ListInfo->Value(ItemStore::Key("2", 24), "line one\r\nline two \0\1 end"s);
  a->p_ListInfo->Value(ItemStore::Key("2", 15),
                       "a=1\x02"
                       "b=2"s);
  a->p_ListInfo->Value(ItemStore::Key("3", 17), ""s);  // empty comes back absent
  a->CheckBox1->SetValue(false);
  a->CheckBox2->SetValue(true);
  a->SetTop(120);
  a->SetLeft(33);
  a->SetWidth(610);
  a->MP_ListSave();

  const pf::FolderItem file = ListFile(a->p_SDLwindowCount);
  ASSERT_TRUE(file.Exists());
  // An open window's list is its own: another window reads it only once it has closed.
  auto early = NewWindow();
  early->MP_ListRead(std::to_string(a->p_SDLwindowCount));
  EXPECT_EQ(early->ListBox1->ListCount(), 0);
  a->Close();
  struct stat st {};
  ASSERT_EQ(stat(file.NativePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string bytes = Read(file);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 26 + 1 + 2);
  EXPECT_EQ(bytes.find('\r'), std::string::npos);

  auto b = NewWindow();
  b->MP_ListRead(std::to_string(a->p_SDLwindowCount));
  EXPECT_FALSE(file.Exists());  // read once
  EXPECT_EQ(b->Top(), 120);
  EXPECT_EQ(b->Left(), 33);
  EXPECT_EQ(b->Width(), 610);
  EXPECT_FALSE(b->CheckBox1->Value());
  EXPECT_TRUE(b->CheckBox2->Value());
  EXPECT_EQ(b->EditField1->Text(), "http://user:pw@h/1.zip");
  EXPECT_EQ(b->p_StageIndex, "1");
  ASSERT_EQ(b->ListBox1->ListCount(), 2);
  EXPECT_EQ(b->ListBox1->Cell(0, 0), "http://h/2.zip");
  EXPECT_EQ(b->ListBox1->Cell(1, 1), "3");
  EXPECT_EQ(Field(*b, "2", 24), "line one\r\nline two \0\1 end"s);
  EXPECT_EQ(Field(*b, "2", 15),
            "a=1\x02"
            "b=2");
  EXPECT_EQ(Field(*b, "3", 17), "<absent>");
  EXPECT_EQ(b->StaticText6->Text(), "3");
}

// Rows removed by the user leave the list on disk at once (a crash before the next whole save
// brings none back), by the end journal beside it; a journal that cannot be written makes
// the whole list go out at once instead.
TEST_F(SavedList, RowsRemovedByTheUserLeaveTheListOnDiskAtOnce) {
  myglobal::Pref.ErrorLogCheck = 1;
  auto a = NewWindow();
  a->MP_ReadDownloadList("http://h/1\rhttp://h/2\rhttp://h/3\rhttp://h/4\rhttp://h/5", "", false);
  a->MP_ListSave();
  const pf::FolderItem file = ListFile(a->p_SDLwindowCount);
  const pf::FolderItem journal = file.Parent().Child(file.Name() + ".ended");
  const std::string saved = Read(file);
  // Rows 3 and 5 by Backspace, row 2 by the menu's deletion.
  a->ListBox1->SetSelected(1, true);
  a->ListBox1->SetSelected(3, true);
  EXPECT_TRUE(a->ListBox1_KeyDown(*a->ListBox1, "\b"));
  a->ListBox1->SetSelected(0, true);
  a->MP_SelDelete();
  EXPECT_EQ(Read(file), saved);  // not written whole for that
  EXPECT_TRUE(journal.Exists());

  // As at the next start after a crash.
  const pf::FolderItem left = ListFile(Orphan(a->p_SDLwindowCount));
  auto b = NewWindow();
  // While it is read, the list is under the own number already, its journal beside it.
  std::unordered_set<std::string> moved;
  QTimer during;
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (b->Reading() && moved.empty()) moved = ListEndJournal(ListFile(b->p_SDLwindowCount)).Read();
  });
  during.start(0);
  b->MP_ListRead(left.Name().substr(8));
  during.stop();
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(b->EditField1->Text(), "http://h/1");
  ASSERT_EQ(b->ListBox1->ListCount(), 1);
  EXPECT_EQ(b->ListBox1->Cell(0, 0), "http://h/4");
  EXPECT_FALSE(left.Exists());
  // Gone with the list read, and folded into the save under the own number.
  EXPECT_FALSE(left.Parent().Child(left.Name() + ".ended").Exists());
  EXPECT_TRUE(ListFile(b->p_SDLwindowCount).Exists());
  EXPECT_TRUE(ListEndJournal(ListFile(b->p_SDLwindowCount)).Read().empty());
  // The keys of what ended are never given again.
  EXPECT_GE(b->LabelCount, 5);

  // A journal that cannot be written: the list is written whole at once, without the row.
  b->MP_ListSave();
  const pf::FolderItem own = ListFile(b->p_SDLwindowCount);
  const pf::FolderItem ownJournal = own.Parent().Child(own.Name() + ".ended");
  ASSERT_TRUE(ownJournal.Delete());
  ASSERT_TRUE(ownJournal.CreateAsFolder());
  b->MP_ReadDownloadList("http://h/6", "", false);
  b->ListBox1->SetSelected(0, true);
  myglobal::g_ErrorLog.clear();
  b->MP_SelDelete();
  EXPECT_EQ(Read(own).find("http://h/4"), std::string::npos);
  EXPECT_NE(Read(own).find("http://h/6"), std::string::npos);
  EXPECT_NE(myglobal::g_ErrorLog.find("SDLlist Error - " + ownJournal.NativePath()),
            std::string::npos)
      << myglobal::g_ErrorLog;
  ownJournal.Delete();
}

// A reopened list is the window's own from the moment it is opened: moved to the window's
// number at once when that is free, so that a crash at any moment leaves it whole, once. A
// new window never takes the number of a list on disk, and no window writes over one.
TEST_F(SavedList, AReopenedQueueIsTheWindowsOwnFromTheStart) {
  const std::string queue = Header(400) + Line({{0, "http://h/a"}, {3, "1"}, {4, "0"}}) + "\n" +
                            Line({{0, "http://h/b"}, {3, "2"}}) + "\n";
  const int next = myglobal::g_SDLwindowCount + 1;
  auto same = NewWindow();
  ASSERT_EQ(same->p_SDLwindowCount, next);
  Write(ListFile(next), queue);
  same->MP_ListRead(std::to_string(next));
  ASSERT_TRUE(ListFile(next).Exists());
  EXPECT_NE(Read(ListFile(next)).find(Line({{0, "http://h/b"}, {3, "2"}})), std::string::npos);

  Write(ListFile(next + 1), "unread");
  Write(ListFile(next + 50), queue);
  auto other = NewWindow();
  EXPECT_NE(other->p_SDLwindowCount, next + 1);
  // Moved, not copied: the file read is the one under the own number, before any save.
  struct stat before {};
  ASSERT_EQ(stat(ListFile(next + 50).NativePath().c_str(), &before), 0);
  other->MP_ListRead(std::to_string(next + 50));
  EXPECT_FALSE(ListFile(next + 50).Exists());
  EXPECT_EQ(Read(ListFile(next + 1)), "unread");
  EXPECT_EQ(other->ListBox1->ListCount(), 1);
  EXPECT_NE(Read(ListFile(other->p_SDLwindowCount)).find("http://h/b"), std::string::npos);

  // A stranger's file at the own name: the list read stays until the queue is saved under a
  // number of its own, and the stranger's file is left as it was.
  auto late = NewWindow();
  const int lateOwn = late->p_SDLwindowCount;
  Write(ListFile(lateOwn), "stranger");
  Write(ListFile(next + 60), queue);
  late->MP_ListRead(std::to_string(next + 60));
  EXPECT_EQ(Read(ListFile(lateOwn)), "stranger");
  EXPECT_NE(late->p_SDLwindowCount, lateOwn);
  EXPECT_FALSE(ListFile(next + 60).Exists());
  EXPECT_NE(Read(ListFile(late->p_SDLwindowCount)).find("http://h/b"), std::string::npos);
  late->Close();

  auto back = NewWindow();
  back->MP_ListRead(std::to_string(late->p_SDLwindowCount));
  EXPECT_EQ(back->EditField1->Text(), "http://h/a");
  EXPECT_EQ(back->ListBox1->ListCount(), 1);
}

// A long list: the loop has its turns while it is read; a quit meanwhile saves nothing over
// it, so the next start reads it whole.
TEST_F(SavedList, ALongListIsReadWithTurnsOfTheLoopAndAQuitMeanwhileKeepsIt) {
  constexpr int kItems = 70000;
  std::string queue = Header(400);
  for (int i = 1; i <= kItems; ++i) {
    const std::string key = std::to_string(i);
    queue += Line({{0, "http://h/" + key}, {3, key}, {4, "0"}}) + "\n";
  }
  const int next = myglobal::g_SDLwindowCount + 1;
  Write(ListFile(next), queue);
  auto w = NewWindow();
  int turns = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { ++turns; });
  ticks.start(0);
  w->MP_ListRead(std::to_string(next));
  ticks.stop();
  EXPECT_GT(turns, 0);
  ASSERT_EQ(w->ListBox1->ListCount(), kItems - 1);
  EXPECT_EQ(w->EditField1->Text(), "http://h/1");
  EXPECT_EQ(w->ListBox1->Cell(kItems - 2, 0), "http://h/" + std::to_string(kItems));
  EXPECT_EQ(w->ListBox1->Cell(kItems - 2, 1), std::to_string(kItems));
  w->MP_ReadDownloadList("http://h/new", "", false);
  EXPECT_EQ(w->ListBox1->Cell(kItems - 1, 1), std::to_string(kItems + 1));
  w->MP_SaveListDelete();

  // Its own list, which the close would write over.
  auto quit = NewWindow();
  const int own = quit->p_SDLwindowCount;
  Write(ListFile(own), queue);
  QTimer::singleShot(0, [&] { quit->TryClose(true); });
  quit->MP_ListRead(std::to_string(own));
  EXPECT_FALSE(quit->IsOpen());
  EXPECT_EQ(Read(ListFile(own)), queue);

  // Closed once the list is read, while it is saved again: the close's save stands, whole.
  auto late = NewWindow();
  const int lateOwn = late->p_SDLwindowCount;
  Write(ListFile(lateOwn), queue);
  QTimer read;
  QObject::connect(&read, &QTimer::timeout, [&] {
    if (late->IsOpen() && late->ListBox1->ListCount() == kItems - 1) late->TryClose(true);
  });
  read.start(0);
  late->MP_ListRead(std::to_string(lateOwn));
  read.stop();
  const std::string saved = Read(ListFile(lateOwn));
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 26 + kItems);
  EXPECT_NE(
      saved.find(
          Line({{0, "http://h/" + std::to_string(kItems)}, {3, std::to_string(kItems)}, {4, "0"}})),
      std::string::npos);
  if (late->IsOpen()) late->Close();
}

// Keys typed into the URL field while a list is read would be lost or glued to the item the
// list puts there: the field shows that it takes none (disabled) until the list is in place,
// then takes them again.
TEST_F(SavedList, TheURLFieldTakesNoKeysWhileAListIsRead) {
  constexpr int kItems = 40000;
  std::string queue = Header(400);
  for (int i = 1; i <= kItems; ++i) {
    const std::string key = std::to_string(i);
    queue += Line({{0, "http://h/" + key}, {3, key}, {4, "0"}}) + "\n";
  }
  const int next = myglobal::g_SDLwindowCount + 1;
  Write(ListFile(next), queue);
  auto w = NewWindow();
  bool typed = false;
  bool disabledWhileRead = true;
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (!w->Reading() || !w->Visible()) return;
    disabledWhileRead =
        disabledWhileRead && !w->EditField1->Enabled() && !w->EditField1->Widget()->isEnabled();
    if (typed) return;
    typed = true;
    QWidget* field = w->EditField1->Widget();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "http://h/typed");
  });
  keys.start(0);
  w->MP_ListRead(std::to_string(next));
  keys.stop();
  EXPECT_TRUE(typed);
  EXPECT_TRUE(disabledWhileRead);
  EXPECT_EQ(w->EditField1->Text(), "http://h/1");
  ASSERT_EQ(w->ListBox1->ListCount(), kItems - 1);
  // In place, the list's field takes keys again.
  EXPECT_TRUE(w->EditField1->Enabled());
  EXPECT_FALSE(w->EditField1->ReadOnly());
  w->EditField1->SetFocus();
  QTest::keyClick(w->EditField1->Widget(), Qt::Key_End);
  QTest::keyClicks(w->EditField1->Widget(), "0");
  EXPECT_EQ(w->EditField1->Text(), "http://h/10");
  w->MP_SaveListDelete();
}

// A save written a slice at a time that a later change has made stale never puts the older
// list back: the queue's end deleted the list, or Delete All left only the current item.
TEST_F(SavedList, AStaleSlicedSaveNeverBringsBackWhatWasDeleted) {
  constexpr int kItems = 70000;  // past the items after which a slice ends whatever the time
  std::string queue = Header(400);
  for (int i = 1; i <= kItems; ++i) {
    const std::string key = std::to_string(i);
    queue += Line({{0, "http://h/" + key}, {3, key}, {4, "0"}}) + "\n";
  }
  for (const bool deleteAll : {false, true}) {
    SCOPED_TRACE(deleteAll ? "Delete All" : "the list deleted");
    Write(ListFile(90), queue);
    auto w = NewWindow();
    const int own = w->p_SDLwindowCount;
    bool done = false;
    QTimer saving;
    // The first turn after the list is in place comes while the read list is saved again.
    QObject::connect(&saving, &QTimer::timeout, [&] {
      if (done || w->Reading() || w->ListBox1->ListCount() != kItems - 1) return;
      done = true;
      if (deleteAll)
        w->_menu_del_Action();
      else
        w->MP_SaveListDelete();
    });
    saving.start(0);
    w->MP_ListRead("90");
    saving.stop();
    ASSERT_TRUE(done);
    EXPECT_FALSE(ListFile(90).Exists());
    if (deleteAll) {
      SavedWindowList left;
      left.top = w->Top();
      left.left = w->Left();
      left.width = w->Width();
      left.height = w->Height();
      left.splitBox = 1;
      left.current = Line({{0, "http://h/1"}, {3, "1"}, {4, "0"}});
      EXPECT_EQ(Read(ListFile(own)), left.Text());
    } else {
      EXPECT_FALSE(ListFile(own).Exists());
    }
    w->Close();
  }
}

// An item that ends, well (as after a join, or a skip of a taken name) or not, is gone from
// the list on disk before the next item starts.
TEST_F(SavedList, AnItemThatEndsLeavesTheListOnDiskAtOnce) {
  for (const bool failed : {false, true}) {
    SCOPED_TRACE(failed ? "failed" : "complete");
    auto w = NewWindow();
    w->MP_ReadDownloadList("http://h/1\rhttp://h/2\rhttp://h/3", "", false);
    w->MP_ListSave();
    const pf::FolderItem file = ListFile(w->p_SDLwindowCount);
    const std::string saved = Read(file);
    const std::string ended = w->p_StageIndex;
    ASSERT_FALSE(ended.empty());
    ASSERT_FALSE(w->EditField1->Text().empty());
    if (failed)
      w->MP_ItemError("Error", "");
    else
      w->MP_SegmentJointAllComplete();
    EXPECT_NE(w->p_StageIndex, ended);  // the next item is the current one
    EXPECT_EQ(Read(file), saved);
    ListEndJournal ends(file);
    EXPECT_EQ(ends.Read(), std::unordered_set<std::string>{ended});
    ASSERT_TRUE(w->TryClose(false));
    // The close writes the list whole: the journal holds nothing more.
    EXPECT_TRUE(ends.Read().empty());
    EXPECT_EQ(Read(file).find("http://h/1"), std::string::npos);
    ASSERT_TRUE(file.Delete());
    ASSERT_TRUE(ends.File().Delete());
  }
}

// Rows removed while a long list is written in slices, one the writer had passed and one it
// had not: neither comes back from the version it wrote.
TEST_F(SavedList, RowsRemovedDuringASlicedSaveStayRemoved) {
  constexpr int kItems = 70000;  // past the items after which a slice ends whatever the time
  std::string queue = Header(400);
  for (int i = 1; i <= kItems; ++i) {
    const std::string key = std::to_string(i);
    queue += Line({{0, "http://h/" + key}, {3, key}, {4, "0"}}) + "\n";
  }
  Write(ListFile(90), queue);
  auto w = NewWindow();
  const int own = w->p_SDLwindowCount;
  bool done = false;
  QTimer removing;
  // The first turn after the list is in place comes while the read list is saved again.
  QObject::connect(&removing, &QTimer::timeout, [&] {
    if (done || w->Reading() || w->ListBox1->ListCount() != kItems - 1) return;
    done = true;
    w->ListBox1->SetSelected(0, true);
    w->ListBox1->SetSelected(kItems - 2, true);
    w->ListBox1_KeyDown(*w->ListBox1, "\b");
  });
  removing.start(0);
  w->MP_ListRead("90");
  removing.stop();
  ASSERT_TRUE(done);
  ASSERT_TRUE(ListFile(own).Exists());
  // As at the next start after a crash.
  auto b = NewWindow();
  b->MP_ListRead(std::to_string(Orphan(own)));
  ASSERT_EQ(b->ListBox1->ListCount(), kItems - 3);
  EXPECT_EQ(b->ListBox1->Cell(0, 0), "http://h/3");
  EXPECT_EQ(b->ListBox1->Cell(kItems - 4, 0), "http://h/69999");
  w->Close();
}

// A list's end journal is no list, and one left without its list holds nothing: it takes no
// number from a new window and goes at that number's next save.
TEST_F(SavedList, AJournalLeftWithoutItsListIsNoList) {
  const int next = myglobal::g_SDLwindowCount + 1;
  Write(ListFile(next), Header(400) + Line({{0, "http://h/old"}, {3, "1"}}) + "\n");
  const pf::FolderItem journal = ListEndJournal(ListFile(next)).File();
  ASSERT_TRUE(ListEndJournal(ListFile(next)).Append({"1", "2"}));
  ASSERT_TRUE(ListFile(next).Delete());
  ASSERT_TRUE(journal.Exists());
  Write(ListFile(next + 5), Header(400) + Line({{0, "http://h/x"}, {3, "1"}, {4, "0"}}) + "\n");
  EXPECT_EQ(SavedListNumbers::Shared().Unclaimed(ListFile(next).Parent()),
            std::vector<long long>{next + 5});

  auto w = NewWindow();
  ASSERT_EQ(w->p_SDLwindowCount, next);
  w->MP_ReadDownloadList("http://h/1\rhttp://h/2\rhttp://h/3", "", false);
  w->MP_ListSave();
  EXPECT_TRUE(ListEndJournal(ListFile(next)).Read().empty());
  auto b = NewWindow();
  b->MP_ListRead(std::to_string(Orphan(next)));
  EXPECT_EQ(b->EditField1->Text(), "http://h/1");
  EXPECT_EQ(b->ListBox1->ListCount(), 2);
  ASSERT_TRUE(ListFile(next + 5).Delete());
}

// A long list whose items end while each of its saves is written, with turns of the loop: each
// save keeps in the journal only what ended while it was written, so the journal stays one
// save's ends long; the list with its journal is the queue at every moment.
TEST_F(SavedList, ItemsEndingDuringEverySaveKeepTheJournalShort) {
  myglobal::Pref.DownloadInterval = 100000;  // the next item waits: nothing is fetched
  SavedListFile::SliceItems = 40;
  auto w = NewWindow();
  std::string urls;
  for (int i = 1; i <= 3000; ++i) urls += "http://h/" + std::to_string(i) + "\r";
  w->MP_ReadDownloadList(urls, "", false);
  w->MP_ListSave();
  const pf::FolderItem file = ListFile(w->p_SDLwindowCount);
  const ListEndJournal ends(file);
  std::unordered_set<std::string> during;
  QTimer ender;
  QObject::connect(&ender, &QTimer::timeout, [&] {
    during.insert(w->p_StageIndex);
    w->MP_ItemError("Error", "");
  });
  for (int save = 0; save < 6; ++save) {
    during.clear();
    ender.start(0);
    w->MP_ListWrite(true);
    ender.stop();
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(ListEndJournal(file).Read(), during) << save;
    EXPECT_LT(ends.File().Length(), 120 + 20 * static_cast<int64_t>(during.size())) << save;
  }
  // As at a start after a kill now: each item left, once (the current one may be a row).
  const auto queue = [](ListWindow& window) {
    std::multiset<std::string> items;
    if (!window.EditField1->Text().empty()) items.insert(window.EditField1->Text());
    for (int r = 0; r < window.ListBox1->ListCount(); ++r)
      items.insert(window.ListBox1->Cell(r, 0));
    return items;
  };
  auto b = NewWindow();
  b->MP_ListRead(std::to_string(Orphan(w->p_SDLwindowCount)));
  EXPECT_EQ(queue(*b), queue(*w));
  SavedListFile::SliceItems = 65536;
}

// Rows too many for the journal, removed at once (Select All, Delete Selected): the list is
// written whole instead, in slices on a later turn, with no error line; a few rows removed
// are journaled as ever.
TEST_F(SavedList, RowsTooManyForTheJournalAreAWholeSaveInSlices) {
  myglobal::Pref.ErrorLogCheck = 1;
  ListEndJournal::BatchBytes = 300;
  auto w = NewWindow();
  std::string urls;
  for (int i = 1; i <= 100; ++i) urls += "http://h/" + std::to_string(i) + "\r";
  w->MP_ReadDownloadList(urls, "", false);
  w->MP_ListSave();
  const pf::FolderItem file = ListFile(w->p_SDLwindowCount);
  const auto row = [](int i) { return "http://h/" + std::to_string(i) + "\0\1"s; };
  myglobal::g_ErrorLog.clear();
  for (int r = 0; r < 60; ++r) w->ListBox1->SetSelected(r, true);
  w->MP_SelDelete();
  EXPECT_NE(Read(file).find(row(30)), std::string::npos);  // not yet
  EXPECT_TRUE(test::RunUntil([&] { return Read(file).find(row(30)) == std::string::npos; }));
  EXPECT_NE(Read(file).find(row(80)), std::string::npos);
  EXPECT_EQ(myglobal::g_ErrorLog, "");
  const std::string saved = Read(file);
  w->ListBox1->SetSelected(0, true);
  w->ListBox1->SetSelected(1, true);
  w->MP_SelDelete();
  EXPECT_EQ(Read(file), saved);
  EXPECT_EQ(ListEndJournal(file).Read().size(), 2u);
  ListEndJournal::BatchBytes = 1 << 20;
}

// Past the largest number a start reads, a window takes the lowest free number again: never
// one held, one whose list waits to be read, or one whose file lies on disk.
TEST_F(SavedList, NumbersPastTheLargestStartAgainAtTheLowestFree) {
  SavedListNumbers& numbers = SavedListNumbers::Shared();
  const int holder = 0;
  ASSERT_EQ(numbers.Take(&holder), 1);
  Write(ListFile(2), Header(400) + Line({{0, "http://h/x"}, {3, "1"}, {4, "0"}}) + "\n");
  EXPECT_EQ(numbers.Unclaimed(ListFile(2).Parent()), std::vector<long long>{2});
  ASSERT_TRUE(ListFile(2).Delete());
  Write(ListFile(4), Header(400));
  myglobal::g_SDLwindowCount = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_EQ(numbers.Take(&holder), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(numbers.Take(&holder), 3);
  EXPECT_EQ(numbers.Take(&holder), 5);
  numbers.Leave(3, &holder);
  EXPECT_EQ(numbers.Take(&holder), 6);
  ASSERT_TRUE(ListFile(4).Delete());
  numbers.Reset();
}

// The download button pressed while the list is read, twice: the queue starts once, with the
// list in place, and is not stopped by the second press.
TEST_F(SavedList, AStartAskedForWhileTheListIsReadWaitsForTheList) {
  Write(ListFile(91), Header(400) + Line({{0, "http://127.0.0.1:9/a"}, {3, "1"}, {4, "0"}}) + "\n" +
                          Line({{0, "http://127.0.0.1:9/b"}, {3, "2"}, {4, "0"}}) + "\n");
  auto w = NewWindow();
  int presses = 0;
  QTimer press;
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (!w->Reading() || presses == 2) return;
    ++presses;
    QTest::mouseClick(w->PushButton1->Widget(), Qt::LeftButton);
    EXPECT_FALSE(w->MP_QueueRunning());
  });
  press.start(0);
  w->MP_ListRead("91");
  press.stop();
  EXPECT_EQ(presses, 2);
  EXPECT_TRUE(w->MP_QueueRunning());
  w->MP_Stop();
  w->Close();
}

TEST_F(SavedList, RestoredKeysAndOldFiles) {
  // A file of an earlier version: CR line ends; keys 3, 4 and 7.
  Write(ListFile(9), Header(130, "2", "-1", "\r") + Line({{0, "http://h/a"}, {3, "3"}, {4, "0"}}) +
                         "\r" + Line({{0, "http://h/b"}, {3, "4"}}) + "\r" +
                         Line({{3, "5"}, {7, "http://ref/"}}) + "\r" + Line({{0, "http://h/c"}}) +
                         "\r" + Line({{0, "http://h/d"}, {3, "7"}}) + "\r");
  auto w = NewWindow();
  const bool split = w->CheckBox1->Value(), curl = w->CheckBox2->Value();
  w->MP_ListRead("9");
  EXPECT_EQ(w->EditField1->Text(), "http://h/a");
  ASSERT_EQ(w->ListBox1->ListCount(), 2);  // a key without URL and a URL without key add no row
  EXPECT_EQ(w->ListBox1->Cell(1, 1), "7");
  EXPECT_EQ(Field(*w, "5", 7), "http://ref/");  // stored all the same
  EXPECT_EQ(w->CheckBox1->Value(), split);      // "2" and "-1" leave the boxes
  EXPECT_EQ(w->CheckBox2->Value(), curl);
  EXPECT_EQ(w->Height(), 130);
  EXPECT_FALSE(w->DisclosureTriangle1->Value());
  w->MP_ReadDownloadList("http://h/new", "", false);
  EXPECT_EQ(w->ListBox1->Cell(2, 1), "8");
}

TEST_F(SavedList, HeightsEmptyFilesAndAMissingFile) {
  Write(ListFile(4), Header(431) + Line({}) + "\n");
  auto tall = NewWindow();
  tall->MP_ListRead("4");
  EXPECT_TRUE(tall->DisclosureTriangle1->Value());
  EXPECT_EQ(tall->Height(), 431);
  EXPECT_EQ(tall->ListBox1->Height(), 431 - 222);
  EXPECT_EQ(tall->CookiePushButton3->Top(), 431 - 34);
  EXPECT_TRUE(tall->ListBox1->Visible());
  EXPECT_TRUE(tall->EditField1->Text().empty());  // 25 empty fields: no current URL

  Write(ListFile(5), "");
  auto empty = NewWindow();
  empty->CheckBox1->SetValue(true);
  empty->MP_ListRead("5");
  EXPECT_FALSE(ListFile(5).Exists());
  EXPECT_FALSE(empty->CheckBox1->Value());  // a missing option line unticks
  EXPECT_FALSE(empty->CheckBox2->Value());
  EXPECT_TRUE(empty->EditField1->Text().empty());

  auto none = NewWindow();
  const int width = none->Width();
  none->MP_ListRead("77");
  EXPECT_EQ(none->Width(), width);
  EXPECT_EQ(none->StaticText6->Text(), "0");
}

TEST_F(SavedList, ATypedURLIsSavedAsTheCurrentItemAndAnEmptyWindowLeavesNoFile) {
  auto w = NewWindow();
  w->EditField1->SetText("http://h/typed");
  w->MP_ListSave();
  const std::string bytes = Read(ListFile(w->p_SDLwindowCount));
  const std::string key = w->p_StageIndex;
  EXPECT_FALSE(key.empty());
  EXPECT_NE(bytes.find("\n" + Line({{0, "http://h/typed"}, {3, key}, {4, "0"}}) + "\n"),
            std::string::npos);

  w->EditField1->SetText("");
  w->MP_ListSave();
  EXPECT_FALSE(ListFile(w->p_SDLwindowCount).Exists());

  myglobal::Pref.SDLwindowListSave = 0;
  Write(ListFile(w->p_SDLwindowCount), "kept");
  w->EditField1->SetText("http://h/x");
  w->MP_ListSave();
  w->MP_SaveListDelete();
  EXPECT_EQ(Read(ListFile(w->p_SDLwindowCount)), "kept");
  w->MP_ListRead(std::to_string(w->p_SDLwindowCount));
  EXPECT_EQ(Read(ListFile(w->p_SDLwindowCount)), "kept");
}

TEST_F(SavedList, AFailedWriteKeepsTheOldListWhole) {
  auto w = NewWindow();
  w->MP_ReadDownloadList("http://h/0", "", false);
  w->MP_ListSave();
  const pf::FolderItem file = ListFile(w->p_SDLwindowCount);
  const std::string before = Read(file);
  std::string batch;
  for (int i = 1; i < 400; ++i) batch += "http://h/" + std::to_string(i) + "\r";
  w->MP_ReadDownloadList(batch, "", false);
  {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit low = old;
    low.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &low);
    w->MP_ListSave();
    setrlimit(RLIMIT_FSIZE, &old);
  }
  EXPECT_EQ(Read(file), before);
  // Nothing but the list is left in the folder.
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  for (int i = 1; i <= folder.Count(); ++i)
    EXPECT_EQ(folder.Item(i).Name().rfind("SDLlist_", 0), 0u) << folder.Item(i).Name();
}

TEST_F(SavedList, ClosingSavesAndABackgroundWindowClosesWhole) {
  std::vector<std::string> opened;
  auto previous = pf::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  auto w = NewWindow();
  const int number = w->p_SDLwindowCount;
  w->p_BackgroundMode = true;
  w->EditField1->SetText("http://h/typed");
  ASSERT_TRUE(w->TryClose(false));
  pf::SetUrlOpener(previous);
  EXPECT_FALSE(w->IsOpen());
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(Read(ListFile(number)).find("http://h/typed"), std::string::npos);

  // An empty window's own list goes; a file it never wrote there is not its list and stays.
  auto empty = NewWindow();
  empty->EditField1->SetText("http://h/gone");
  empty->MP_ListSave();
  empty->EditField1->SetText("");
  ASSERT_TRUE(ListFile(empty->p_SDLwindowCount).Exists());
  ASSERT_TRUE(empty->TryClose(false));
  EXPECT_FALSE(ListFile(empty->p_SDLwindowCount).Exists());
  auto stranger = NewWindow();
  Write(ListFile(stranger->p_SDLwindowCount), "old");
  ASSERT_TRUE(stranger->TryClose(false));
  EXPECT_EQ(Read(ListFile(stranger->p_SDLwindowCount)), "old");
}

}  // namespace

namespace {

// List `number` and its journal as a kill at this moment leaves them, under a number nobody
// holds: the very list file (a second name of it) and a copy of its journal.
int KillCopy(int number) {
  static int copies = 0;
  const int to = number + 2000 + ++copies;
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  const auto path = [&](int n, const char* suffix) {
    return folder.Child("SDLlist_" + std::to_string(n) + suffix).NativePath();
  };
  EXPECT_EQ(link(path(number, "").c_str(), path(to, "").c_str()), 0);
  if (std::ifstream in(path(number, ".ended"), std::ios::binary); in)
    std::ofstream(path(to, ".ended"), std::ios::binary) << in.rdbuf();
  return to;
}

}  // namespace

// Every batch the window took is on disk once it is read, whatever a kill then leaves: into a
// window without a list yet (the list is written whole), into one with a list (journaled,
// referer and all), and while a long list is read (the batch held, journaled as it came, read
// after the list's items at the next start).
TEST_F(SavedList, ABatchTakenIsOnDiskBeforeItIsTold) {
  auto w = NewWindow();
  const int own = w->p_SDLwindowCount;
  w->MP_ReadDownloadList("http://h/1\nhttp://h/2", "http://from/", false);
  ASSERT_TRUE(ListFile(own).Exists());
  const std::string whole = Read(ListFile(own));
  w->MP_ReadDownloadList("http://h/3\r\nhttp://h/4", "http://other/", false);
  EXPECT_EQ(Read(ListFile(own)), whole);  // journaled, not written whole
  auto b = NewWindow();
  b->MP_ListRead(std::to_string(KillCopy(own)));
  EXPECT_EQ(b->EditField1->Text(), "http://h/1");
  ASSERT_EQ(b->ListBox1->ListCount(), 3);
  EXPECT_EQ(b->ListBox1->Cell(1, 0), "http://h/3");
  EXPECT_EQ(b->ListBox1->Cell(2, 0), "http://h/4");
  EXPECT_EQ(Field(*b, b->ListBox1->Cell(2, 1), 7), "http://other/");
  // An item that ended after it came stays ended.
  w->MP_SegmentJointAllComplete();
  auto c = NewWindow();
  c->MP_ListRead(std::to_string(KillCopy(own)));
  EXPECT_EQ(c->EditField1->Text(), "");
  ASSERT_EQ(c->ListBox1->ListCount(), 3);
  EXPECT_EQ(c->ListBox1->Cell(0, 0), "http://h/2");
  for (auto* x : {&w, &b, &c}) (*x)->MP_SaveListDelete(), (*x)->Close();

  // While a long list is read.
  constexpr int kItems = 70000;
  std::string queue = Header(400);
  for (int i = 1; i <= kItems; ++i) {
    const std::string key = std::to_string(i);
    queue += Line({{0, "http://h/" + key}, {3, key}, {4, "0"}}) + "\n";
  }
  auto r = NewWindow();
  const int reading = r->p_SDLwindowCount;
  Write(ListFile(reading), queue);
  int killed = 0;
  QTimer during;
  QObject::connect(&during, &QTimer::timeout, [&] {
    if (killed != 0 || !r->Reading()) return;
    r->MP_ReadDownloadList("http://h/late1\nhttp://h/late2", "", false);
    killed = KillCopy(reading);
  });
  during.start(0);
  r->MP_ListRead(std::to_string(reading));
  during.stop();
  ASSERT_NE(killed, 0);
  ASSERT_EQ(r->ListBox1->ListCount(), kItems + 1);
  auto next = NewWindow();
  next->MP_ListRead(std::to_string(killed));
  ASSERT_EQ(next->ListBox1->ListCount(), kItems + 1);
  EXPECT_EQ(next->ListBox1->Cell(kItems - 1, 0), "http://h/late1");
  EXPECT_EQ(next->ListBox1->Cell(kItems, 0), "http://h/late2");
  for (auto* x : {&r, &next}) (*x)->MP_SaveListDelete(), (*x)->Close();
}

// A translation at an item's start that rewrites it into several URLs is on disk before the
// item starts: killed then, the next start finds the item as translated (not as it was given)
// and the others once.
TEST_F(SavedList, WhatATranslationAtTheStartMadeOutlivesAKill) {
  QTemporaryDir dir;
  myglobal::Pref.DLFolder = dir.path().toStdString();
  myglobal::Pref.URLTranslation = 1;
  myglobal::Pref.URLTranslationTiming = 1;
  auto previous = QueueHooks::SetTranslator(
      [](DownloadWindow&, const std::string& url, std::string& names, std::string&) {
        QueueHooks::Translation t;
        t.result = url;
        if (url == "http://t/many") {
          t.result = "http://127.0.0.1:9/a\rhttp://127.0.0.1:9/b\rhttp://127.0.0.1:9/c";
          names = "a.bin\rb.bin\rc.bin";
        }
        return t;
      });
  auto w = NewWindow();
  const int own = w->p_SDLwindowCount;
  w->MP_ReadDownloadList("http://t/many\nhttp://t/next", "", false);
  w->MP_StartPush();
  auto b = NewWindow();
  b->MP_ListRead(std::to_string(KillCopy(own)));
  QueueHooks::SetTranslator(previous);
  EXPECT_EQ(b->EditField1->Text(), "http://127.0.0.1:9/a");
  EXPECT_EQ(Field(*b, b->p_StageIndex, 20), "a.bin");
  std::vector<std::string> rows;
  for (int r = 0; r < b->ListBox1->ListCount(); ++r) rows.push_back(b->ListBox1->Cell(r, 0));
  EXPECT_EQ(rows, (std::vector<std::string>{"http://t/next", "http://127.0.0.1:9/b",
                                            "http://127.0.0.1:9/c"}));
  if (w->MP_QueueRunning()) w->MP_StartPush();  // stop
  for (auto* x : {&w, &b}) (*x)->MP_SaveListDelete(), (*x)->Close();
}

// An end recorded with its line and killed before the line, after it, or between its two
// history files, before its told mark: the next start's read writes it once into each file.
TEST_F(SavedList, AnEndRecordedAndNotToldIsToldOnceAtTheNextStart) {
  char tmpl[] = "/tmp/quorvin-history-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  myglobal::Pref.DownloadRirekiFolder = tmpl;
  myglobal::Pref.Log_kiroku = 1;
  myglobal::Pref.Log_hozon = 1;
  const std::string logs = std::string(tmpl) + "/logs/";
  const auto lines = [&](const std::string& file, const std::string& what) {
    const std::string text = Read(pf::FolderItem(logs + file));
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  const std::string day = LogModule::MP_DayFileName();
  const std::string backup(LogModule::kBackupLogName);
  const struct {
    const char* name;
    std::vector<std::string> written;  // the files the line reached before the kill
  } cases[] = {{"before", {}}, {"after", {day, backup}}, {"between", {day}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = NewWindow();
    const int own = w->p_SDLwindowCount;
    const std::string url = "http://h/"s + c.name;
    w->MP_ReadDownloadList(url + "\nhttp://h/next", "", false);
    w->MP_RecordEnd("OK", url, "f.bin", "1 KB", "");
    if (!c.written.empty()) LogModule::MG_LogInto(c.written, "OK", url, "f.bin", "1 KB", "");
    auto b = NewWindow();
    b->MP_ListRead(std::to_string(KillCopy(own)));
    for (const std::string& file : {day, backup})
      EXPECT_EQ(lines(file, "OK\tf.bin\t" + url + "\t1 KB\t"), 1) << file;
    ASSERT_EQ(b->ListBox1->ListCount(), 1);
    EXPECT_EQ(b->ListBox1->Cell(0, 0), "http://h/next");
    // Told and marked: a later start tells it no more.
    EXPECT_TRUE(ListEndJournal(ListFile(b->p_SDLwindowCount)).ReadAll().untold.empty());
    b->MP_SaveListDelete();
    b->Close();
    w->MP_SaveListDelete();
    w->Close();
  }
  std::filesystem::remove_all(tmpl);
}
