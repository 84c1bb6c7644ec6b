// A long saved list reopened through the application while URLs and commands reach its window:
// the local API, a paste, a drop, a second start, Delete All, the reopen menu and a quit, at
// the read's first slice, in the middle of its items and just before they are applied.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "WindowFixture.h"
#include "app/App.h"
#include "app/AppLauncher.h"
#include "app/Menu.h"
#include "app/QuorviServerSocket.h"
#include "app/SingleInstance.h"
#include "app/myglobal.h"
#include "downloadwindow/QueueBound.h"
#include "downloadwindow/SavedListFile.h"
#include "downloadwindow/SavedWindowList.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuCommands.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

using namespace std::string_literals;

// The list's file is "SDLlist_7": the window that reads it takes that number, and the file
// stays the list's own from the read to the next write.
// Past the item count after which the read gives the loop a turn whatever the time, so that
// the middle of the items is reached on any machine; the file takes several slices.
constexpr int kItems = 66000;

class ReadWindow : public DownloadWindow {
 public:
  size_t Waiting() const { return p_SavedList.WaitingCount(); }
  bool Reading() const { return MP_ListBeingRead(); }
};

enum class When { FirstSlice, Middle, BeforeApply };

const char* Name(When when) {
  return when == When::FirstSlice ? "first slice" : when == When::Middle ? "middle" : "before";
}

class SavedListRead : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    previous_ = DownloadWindowBase::SetFactory([] { return pf::NewWindow<ReadWindow>(); });
    prefa p;
    p.DLFolder = home_.path().toStdString() + "/";
    p.SDLwindowListSave = 1;
    p.Kidou_SpeedDownloadWindow = 0;
    // The drop window (none is installed here) stands in for the download window that a start
    // with no window to show would open: what arrives goes to the windows of the lists.
    p.kidou_DropWindow = 1;
    Write(Folder().Child(prefs::kPrefFileName), prefs::ComposePrefFile(p));
    App::ApiPort = 0;
    app_ = std::make_unique<App>();
    instance_ = std::make_unique<SingleInstance>(home_.path().toStdString() + "/q.sock");
    first_ =
        std::make_unique<AppLauncher::FirstInstance>(*app_, *instance_, AppLauncher::Request{});
    BeforeOpen();
    app_->RaiseOpen();
    app_->SetMenuBar(Menu::Shared());
    // A quit during the start-up read has ended the server already.
    if (!app_->Finished()) {
      ASSERT_TRUE(myglobal::g_QuorviApiSocket && myglobal::g_QuorviApiSocket->IsListening());
    }
  }
  void TearDown() override {
    for (auto& w : pf::Window::List()) w->Close();
    first_.reset();
    instance_.reset();
    app_.reset();
    DownloadWindowBase::SetFactory(previous_);
    WindowFixture::TearDown();
  }

  // Runs just before the application opens, with the settings written.
  virtual void BeforeOpen() {}

  static pf::FolderItem Folder() { return prefs::PreferenceFolder::Ensure(); }
  static void Write(const pf::FolderItem& f, const std::string& bytes) {
    std::ofstream(f.NativePath(), std::ios::binary) << bytes;
  }
  static std::string Read(const pf::FolderItem& f) {
    std::ifstream in(f.NativePath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Url(int i) { return "http://h/" + std::to_string(i); }
  // The list a window saved: item 1 current, then the rows, keys 1 to kItems.
  static std::string LongList() {
    std::string text = "30\n40\n500\n400\n1\n0\n" + std::string(20, '\n');
    for (int i = 1; i <= kItems; ++i) {
      std::string values[25];
      values[0] = Url(i);
      values[3] = std::to_string(i);
      values[4] = "0";
      for (const std::string& v : values) text += v + "\0\1"s;
      text += '\n';
    }
    return text;
  }
  // The URLs of a saved list, current item first, and whether their keys are all distinct.
  static std::vector<std::string> Saved(const pf::FolderItem& f, bool* distinct) {
    std::vector<std::string_view> lines;
    const std::string text = Read(f);
    const SavedWindowList list = SavedWindowList::Parse(text, lines);
    lines.insert(lines.begin(), list.current);
    std::vector<std::string> urls;
    std::set<std::string> keys;
    for (std::string_view line : lines) {
      const auto fields = SavedWindowList::Fields(line);
      urls.push_back(fields[0]);
      keys.insert(fields[3]);
    }
    *distinct = keys.size() == urls.size();
    return urls;
  }
  static std::vector<std::string> FileItems(int from = 1) {
    std::vector<std::string> urls;
    for (int i = from; i <= kItems; ++i) urls.push_back(Url(i));
    return urls;
  }

  // The open window of number `number`, if any.
  static pf::Ref<DownloadWindowBase> Numbered(int number) {
    for (auto& w : myglobal::g_DownloaderS)
      if (w && w->p_SDLwindowCount == number) return w;
    return nullptr;
  }
  // The window reading a list, if any.
  static pf::Ref<ReadWindow> Reader() {
    for (auto& w : myglobal::g_DownloaderS)
      if (auto r = w.As<ReadWindow>(); r && r->Reading()) return r;
    return nullptr;
  }
  static bool Due(ReadWindow& w, When when) {
    const int rows = w.ListBox1->ListCount();
    switch (when) {
      case When::FirstSlice:
        return true;
      case When::Middle:
        return rows > 0;
      case When::BeforeApply:
        return rows == 0 && w.StaticText6->Text() == "読込中 20%";
    }
    return false;
  }
  // Reopens the saved lists by the menu and runs `act` once, in the turn `when` of the read.
  void ReopenAndAct(When when, const std::function<void(ReadWindow&)>& act) {
    Write(Folder().Child("SDLlist_7"), LongList());
    bool done = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      pf::Ref<ReadWindow> w = Reader();
      if (done || !w || !Due(*w, when)) return;
      done = true;
      EXPECT_TRUE(w->Visible());  // shown while it is read
      EXPECT_EQ(w->StaticText6->Text().rfind("読込中 ", 0), 0u) << w->StaticText6->Text();
      act(*w);
    });
    watch.start(0);
    ASSERT_TRUE(pf::RunMenuCommand("menu_SaveDLWindowS"));
    watch.stop();
    EXPECT_TRUE(done);
    EXPECT_FALSE(Reader());
  }

  // A local API message, sent and closed.
  static void Send(const std::string& message) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(myglobal::g_QuorviApiSocket->Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::send(fd, message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
    ::close(fd);
  }
  // A local API message, sent and taken in before the read goes on.
  static void Api(ReadWindow& w, const std::string& url) {
    const size_t before = w.Waiting();
    Send("$URL " + url);
    EXPECT_TRUE(test::RunUntil([&] { return w.Waiting() > before; }, 10000));
  }
  // Ctrl+V into the entry field, then Return.
  static void Paste(ReadWindow& w, const std::string& text) {
    pf::SetClipboardText(text);
    w.EditField2->SetFocus();
    ASSERT_TRUE(test::RunUntil([&] { return w.EditField2->HasFocus(); }, 5000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  // A drag from another program, dropped on the window.
  static void Drop(ReadWindow& w, const std::string& text) {
    QWidget* target = w.Content();
    QMimeData mime;
    mime.setText(QString::fromStdString(text));
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  // A second start handing its request over, until `taken`.
  void SecondStart(const std::vector<SingleInstance::Message>& messages,
                   const std::function<bool()>& taken) {
    std::atomic<bool> over{false};
    std::thread start([&] {
      SingleInstance(home_.path().toStdString() + "/q.sock").HandOver(messages, 5000);
      over = true;
    });
    EXPECT_TRUE(test::RunUntil([&] { return over.load() && taken(); }, 10000));
    start.join();
  }

  // Quits; true once the application has ended.
  bool Quit() {
    app_->Quit(0);
    return test::RunUntil([&] { return app_->Finished(); }, 30000);
  }

  std::unique_ptr<App> app_;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<AppLauncher::FirstInstance> first_;
  DownloadWindowBase::Factory previous_;
};

// Whatever arrives while the list is read comes after the list's items, in the order it came,
// each once, with a key of its own; a second start's URL opens a window of its own, and the
// reopen menu brings no second copy of the list being read.
TEST_F(SavedListRead, WhatArrivesDuringTheReadComesAfterTheListInOrder) {
  const std::string doc = home_.path().toStdString() + "/doc.txt";
  Write(pf::FolderItem(doc), "http://d/doc\n");
  for (When when : {When::FirstSlice, When::Middle, When::BeforeApply}) {
    SCOPED_TRACE(Name(when));
    int own = 0;
    const int windows = pf::Window::Count();
    ReopenAndAct(when, [&](ReadWindow& w) {
      own = w.p_SDLwindowCount;
      ASSERT_TRUE(pf::RunMenuCommand("menu_SaveDLWindowS"));
      EXPECT_EQ(pf::Window::Count(), windows + 1);
      Api(w, "http://e/api1,http://e/api2");
      Paste(w, "http://e/paste1\nhttp://e/paste2");
      Drop(w, "http://e/drop");
      const size_t waiting = w.Waiting();
      SecondStart({{'D', doc}}, [&] { return w.Waiting() > waiting; });
      EXPECT_TRUE(w.Reading());
      SecondStart({{'U', "http://e/second"}}, [&] { return pf::Window::Count() > windows + 1; });
      EXPECT_EQ(pf::Window::Count(), windows + 2);
    });
    const pf::Ref<DownloadWindowBase> reader = Numbered(own);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->ListBox1->ListCount(), kItems - 1 + 6);
    EXPECT_EQ(own, 7);
    const int second = myglobal::MG_NewestDownloadWindow()->p_SDLwindowCount;
    ASSERT_TRUE(Quit());
    std::vector<std::string> want = FileItems();
    for (const char* u : {"http://e/api1", "http://e/api2", "http://e/paste1", "http://e/paste2",
                          "http://e/drop", "http://d/doc"})
      want.push_back(u);
    bool distinct = false;
    EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct), want);
    EXPECT_TRUE(distinct);
    EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(second)), &distinct),
              std::vector<std::string>{"http://e/second"});
    for (int n : {own, second}) Folder().Child("SDLlist_" + std::to_string(n)).Delete();
    // The next round runs in an application of its own.
    TearDown();
    SetUp();
  }
}

// Delete All empties the list as it will be: the list's rows and what came before it go, the
// current item and what comes after it stay. A quit during the read saves the whole list and
// what came meanwhile, and the list read goes.
TEST_F(SavedListRead, DeleteAllAndAQuitActOnTheListAsItWillBe) {
  for (When when : {When::FirstSlice, When::Middle, When::BeforeApply}) {
    SCOPED_TRACE(Name(when));
    int own = 0;
    ReopenAndAct(when, [&](ReadWindow& w) {
      own = w.p_SDLwindowCount;
      Api(w, "http://e/before");
      pf::RunEnablingPass();
      ASSERT_TRUE(w.menu_del()->Enabled());
      ASSERT_TRUE(pf::RunMenuCommand("menu_del"));
      Api(w, "http://e/after");
    });
    const pf::Ref<DownloadWindowBase> reader = Numbered(own);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(Quit());
    bool distinct = false;
    EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct),
              (std::vector<std::string>{Url(1), "http://e/after"}));
    EXPECT_TRUE(distinct);
    Folder().Child("SDLlist_" + std::to_string(own)).Delete();
    TearDown();
    SetUp();
  }
  for (When when : {When::FirstSlice, When::Middle, When::BeforeApply}) {
    SCOPED_TRACE(std::string("quit, ") + Name(when));
    int own = 0;
    ReopenAndAct(when, [&](ReadWindow& w) {
      own = w.p_SDLwindowCount;
      Api(w, "http://e/api");
      Drop(w, "http://e/drop");
      EXPECT_TRUE(Quit());
    });
    bool distinct = false;
    std::vector<std::string> want = FileItems();
    want.push_back("http://e/api");
    want.push_back("http://e/drop");
    EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct), want);
    EXPECT_TRUE(distinct);
    EXPECT_EQ(own, 7);
    Folder().Child("SDLlist_" + std::to_string(own)).Delete();
    TearDown();
    SetUp();
  }
}

// The list being read is neither seen nor edited: the triangle collapsed and expanded again
// keeps it hidden, and Ctrl+A, Backspace and the menu's Select All and Delete Selected act on
// nothing until it is in.
TEST_F(SavedListRead, TheListStaysHiddenAndUntouchedUntilItIsIn) {
  int own = 0;
  ReopenAndAct(When::Middle, [&](ReadWindow& w) {
    own = w.p_SDLwindowCount;
    ASSERT_TRUE(w.DisclosureTriangle1->Value());  // the list's height expands it
    for (bool expanded : {false, true}) {
      QTest::mouseClick(w.DisclosureTriangle1->Widget(), Qt::LeftButton);
      EXPECT_EQ(w.DisclosureTriangle1->Value(), expanded);
      EXPECT_FALSE(w.ListBox1->Visible());
    }
    const int rows = w.ListBox1->ListCount();
    QTest::keyClick(w.ListBox1->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.ListBox1->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(w.ListBox1->SelCount(), 0);
    pf::RunMenuCommand("menu_All");
    pf::RunMenuCommand("menu_SelDel");
    EXPECT_EQ(w.ListBox1->SelCount(), 0);
    EXPECT_GE(w.ListBox1->ListCount(), rows);
    EXPECT_TRUE(w.Reading());
  });
  const pf::Ref<DownloadWindowBase> reader = Numbered(own);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->ListBox1->Visible());
  EXPECT_EQ(reader->ListBox1->ListCount(), kItems - 1);
  ASSERT_TRUE(Quit());
  bool distinct = false;
  EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct), FileItems());
  Folder().Child("SDLlist_" + std::to_string(own)).Delete();
}

// A quit during a read that the reopen menu began ends the reopening: no window is made for
// the next list once the quit has closed the others (it would outlive the toolkit), and that
// list stays as it was for the next start.
TEST_F(SavedListRead, AQuitDuringAReopeningMakesNoWindowAfterIt) {
  const std::string next = LongList().substr(0, 26) + "0\1"s;  // a header and one line
  Write(Folder().Child("SDLlist_8"), next);
  int own = 0;
  ReopenAndAct(When::FirstSlice, [&](ReadWindow& w) {
    own = w.p_SDLwindowCount;
    app_->Quit(0);
  });
  EXPECT_TRUE(app_->Finished());
  EXPECT_EQ(pf::Window::Count(), 0);
  EXPECT_EQ(Read(Folder().Child("SDLlist_8")), next);
  bool distinct = false;
  EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct), FileItems());
  for (int n : {own, 8}) Folder().Child("SDLlist_" + std::to_string(n)).Delete();
}

// What waits for the read counts against the queues' bound: a sender cannot pile text up
// behind a long read. The batch that would pass it is refused at once, in the notice, while
// the read goes on; the one that fits waits and comes after the list.
TEST_F(SavedListRead, WhatWaitsForTheReadIsBoundedAsTheQueuesAre) {
  int own = 0;
  ReopenAndAct(When::FirstSlice, [&](ReadWindow& w) {
    own = w.p_SDLwindowCount;
    // Nothing of the list is in place yet: the bound holds what waits alone.
    QueueBound::Limit = {3, QueueBound::kBytes};
    Api(w, "http://e/fits1,http://e/fits2");
    Send("$URL http://e/no1,http://e/no2");
    EXPECT_TRUE(test::RunUntil([&] { return !responder_->Notices().empty(); }, 10000));
    EXPECT_TRUE(w.Reading());
    EXPECT_EQ(w.Waiting(), 1u);
    QueueBound::Limit = {QueueBound::kItems, QueueBound::kBytes};
  });
  ASSERT_EQ(responder_->Notices().size(), 1u);
  EXPECT_EQ(responder_->Notices()[0], std::string(QueueBound::kRefusedText) + "http://e/no1");
  ASSERT_TRUE(Quit());
  bool distinct = false;
  std::vector<std::string> want = FileItems();
  want.push_back("http://e/fits1");
  want.push_back("http://e/fits2");
  EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own)), &distinct), want);
  Folder().Child("SDLlist_" + std::to_string(own)).Delete();
}

// A list saved at the last quit is read as the application opens: the local API is served
// while it is read, and what it sends comes after the list's items.
class SavedListAtStart : public SavedListRead {
 protected:
  void BeforeOpen() override {
    Write(Folder().Child("SDLlist_7"), LongList());
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      pf::Ref<ReadWindow> w = Reader();
      if (own_ || !w || !Due(*w, When::Middle)) return;
      own_ = w->p_SDLwindowCount;
      listening_ = myglobal::g_QuorviApiSocket && myglobal::g_QuorviApiSocket->IsListening();
      if (listening_) Api(*w, "http://e/early");
      EXPECT_TRUE(w->Reading());
    });
    watch_.start(0);
  }
  QTimer watch_;
  int own_ = 0;
  bool listening_ = false;
};

TEST_F(SavedListAtStart, TheLocalApiIsServedWhileTheListIsRead) {
  watch_.stop();
  ASSERT_NE(own_, 0);
  EXPECT_TRUE(listening_);
  const pf::Ref<DownloadWindowBase> reader = Numbered(own_);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->ListBox1->ListCount(), kItems - 1 + 1);
  ASSERT_TRUE(Quit());
  std::vector<std::string> want = FileItems();
  want.push_back("http://e/early");
  bool distinct = false;
  EXPECT_EQ(Saved(Folder().Child("SDLlist_" + std::to_string(own_)), &distinct), want);
  EXPECT_TRUE(distinct);
}

// A sender's line that no queue takes, held back by a read that the menu began: told in the
// notice once the list is in, never in a box, as it would have been told at once.
TEST_F(SavedListRead, ASendersRefusalHeldBackByTheReadGoesToTheNotice) {
  // The menu runs for the window in front: its event is under way while the list is read.
  const pf::Ref<DownloadWindow> front = Open();
  ASSERT_EQ(pf::Window::Front().get(), front.get());
  ReopenAndAct(When::FirstSlice, [&](ReadWindow& w) { Api(w, "htp:/held-back"); });
  EXPECT_TRUE(responder_->Messages().empty());
  ASSERT_EQ(responder_->Notices().size(), 1u);
  EXPECT_NE(responder_->Notices()[0].find("htp:/held-back"), std::string::npos);
}

// A quit in the middle of the start-up read: the list is saved whole, and the command line's
// URL, which the start had not handed over yet, is kept for the next start too.
class QuitDuringStartupRead : public SavedListRead {
 protected:
  void BeforeOpen() override {
    Write(Folder().Child("SDLlist_7"), LongList());
    app_->SetCommandLineUrls("http://e/cmdline");
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      pf::Ref<ReadWindow> w = Reader();
      if (quit_ || !w || !Due(*w, When::Middle)) return;
      quit_ = true;
      app_->Quit(0);
    });
    watch_.start(0);
  }
  QTimer watch_;
  bool quit_ = false;
};

TEST_F(QuitDuringStartupRead, KeepsTheListAndTheCommandLinesUrl) {
  watch_.stop();
  ASSERT_TRUE(quit_);
  EXPECT_TRUE(app_->Finished());
  std::vector<std::string> saved;
  for (int n = 1; n <= 9; ++n) {
    const pf::FolderItem f = Folder().Child("SDLlist_" + std::to_string(n));
    if (!f.Exists()) continue;
    bool distinct = false;
    const std::vector<std::string> urls = Saved(f, &distinct);
    EXPECT_TRUE(distinct);
    saved.insert(saved.end(), urls.begin(), urls.end());
    f.Delete();
  }
  std::vector<std::string> want = FileItems();
  want.push_back("http://e/cmdline");
  EXPECT_EQ(saved, want);
}

// The table through the real application: the lists present at the start × what happens
// while the first of them is read × when. Small lists read a few bytes and items per turn.
enum class Road { SecondUrl, SecondDocument, NewWindow, Reopen, Api, Close, Quit, Term };

const char* Name(Road road) {
  static const char* names[] = {"second start's URL",
                                "second start's document",
                                "new window",
                                "reopen menu",
                                "local API",
                                "close",
                                "quit",
                                "SIGTERM"};
  return names[static_cast<int>(road)];
}

class SavedListTable : public SavedListRead {
 protected:
  static constexpr int kSmall = 12;
  static std::string ListUrl(int list, int i) {
    return "http://l" + std::to_string(list) + "/" + std::to_string(i);
  }
  static std::string SmallList(int list) {
    std::string text = "30\n40\n500\n400\n1\n0\n" + std::string(20, '\n');
    for (int i = 1; i <= kSmall; ++i) {
      std::string values[25];
      values[0] = ListUrl(list, i);
      values[3] = std::to_string(i);
      values[4] = "0";
      for (const std::string& v : values) text += v + "\0\1"s;
      text += '\n';
    }
    return text;
  }
  void BeforeOpen() override {
    SavedListFile::SliceBytes = 200;
    SavedListFile::SliceItems = 3;
    for (int n : lists_) Write(Folder().Child("SDLlist_" + std::to_string(n)), SmallList(n));
    if (!lists_.empty()) Arm();
  }
  void TearDown() override {
    watch_.stop();
    SavedListRead::TearDown();
    SavedListFile::SliceBytes = int64_t{1} << 20;
    SavedListFile::SliceItems = 65536;
  }
  // Acts once, at the moment `when_` of the first read the watch meets.
  void Arm() {
    done_ = false;
    QObject::disconnect(&watch_, nullptr, nullptr, nullptr);
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      pf::Ref<ReadWindow> w = Reader();
      if (done_ || !w || !Due(*w, when_)) return;
      done_ = true;
      Act(*w);
    });
    watch_.start(0);
  }
  void Act(ReadWindow& w) {
    const int windows = pf::Window::Count();
    switch (road_) {
      case Road::SecondUrl:
        SecondStart({{'U', "http://e/second"}}, [&] { return pf::Window::Count() > windows; });
        break;
      case Road::SecondDocument: {
        const size_t waiting = w.Waiting();
        SecondStart({{'D', doc_}}, [&] { return w.Waiting() > waiting; });
        break;
      }
      case Road::NewWindow:
        ASSERT_TRUE(pf::RunMenuCommand("menu_DownloadWindow"));
        ASSERT_EQ(pf::Window::Count(), windows + 1);
        myglobal::MG_NewestDownloadWindow()->MP_ReadDownloadList("http://e/new", "", false);
        break;
      case Road::Reopen:
        ASSERT_TRUE(pf::RunMenuCommand("menu_SaveDLWindowS"));
        break;
      case Road::Api:
        Api(w, "http://e/api");
        break;
      case Road::Close:
        EXPECT_TRUE(w.TryClose(false));
        break;
      case Road::Quit:
        app_->Quit(0);
        break;
      case Road::Term:
        std::raise(SIGTERM);
        break;
    }
    // Every number in use is one owner's: no window took a list's number.
    std::set<int> numbers;
    for (const auto& d : myglobal::g_DownloaderS)
      if (d) {
        EXPECT_TRUE(numbers.insert(d->p_SDLwindowCount).second) << d->p_SDLwindowCount;
      }
  }
  // What the road hands over, and whether it waits behind the list read.
  std::vector<std::string> Arrivals() const {
    switch (road_) {
      case Road::SecondUrl:
        return {"http://e/second"};
      case Road::SecondDocument:
        return {"http://d/doc"};
      case Road::NewWindow:
        return {"http://e/new"};
      case Road::Api:
        return {"http://e/api"};
      default:
        return {};
    }
  }
  // After the quit: every item of every list once, in order, in a file of its own list;
  // arrivals once, after the list where they share its file; keys distinct in each file.
  void Check() {
    std::map<std::string, int> seen;
    for (const pf::FolderItem& f : Folder().Items()) {
      if (f.Name().rfind("SDLlist_", 0) != 0) continue;
      // A list's end journal, beside it.
      if (f.Name().ends_with(".ended")) {
        f.Delete();
        continue;
      }
      SCOPED_TRACE(f.Name());
      bool distinct = false;
      const std::vector<std::string> urls = Saved(f, &distinct);
      EXPECT_TRUE(distinct);
      std::string list;  // the host of the list this file holds
      int next = 1;
      bool arrived = false;
      for (const std::string& u : urls) {
        ++seen[u];
        const std::string host = u.substr(7, u.find('/', 7) - 7);
        if (host[0] != 'l') {
          arrived = true;
          continue;
        }
        if (list.empty()) list = host;
        EXPECT_EQ(host, list) << "two lists in one file";
        EXPECT_FALSE(arrived) << u << " after an arrival";
        EXPECT_EQ(u, "http://" + host + "/" + std::to_string(next)) << "out of order";
        ++next;
      }
      f.Delete();
    }
    std::map<std::string, int> want;
    for (int n : lists_)
      for (int i = 1; i <= kSmall; ++i) want[ListUrl(n, i)] = 1;
    for (const std::string& u : Arrivals()) want[u] = 1;
    EXPECT_EQ(seen, want);
  }

  // Every road at every moment, with `lists` present at the start.
  void Run(const std::vector<int>& lists);

  std::vector<int> lists_;
  When when_ = When::FirstSlice;
  Road road_ = Road::Api;
  std::string doc_;
  QTimer watch_;
  bool done_ = false;
};

void SavedListTable::Run(const std::vector<int>& lists) {
  doc_ = home_.path().toStdString() + "/doc.txt";
  Write(pf::FolderItem(doc_), "http://d/doc\n");
  TearDown();
  for (Road road : {Road::SecondUrl, Road::SecondDocument, Road::NewWindow, Road::Reopen, Road::Api,
                    Road::Close, Road::Quit, Road::Term}) {
    for (When when : {When::FirstSlice, When::Middle, When::BeforeApply}) {
      SCOPED_TRACE(std::string(Name(road)) + ", " + Name(when));
      lists_ = lists;
      road_ = road;
      when_ = when;
      SetUp();
      EXPECT_TRUE(done_);
      if (!app_->Finished()) {
        EXPECT_TRUE(Quit());
      }
      Check();
      TearDown();
    }
  }
  lists_.clear();
  SetUp();
}

TEST_F(SavedListTable, OneList) {
  Run({1});
}
TEST_F(SavedListTable, ListsOneAndTwo) {
  Run({1, 2});
}
TEST_F(SavedListTable, ListsTwoAndThree) {
  Run({2, 3});
}
TEST_F(SavedListTable, ListsWithAGap) {
  Run({1, 4});
}

}  // namespace
