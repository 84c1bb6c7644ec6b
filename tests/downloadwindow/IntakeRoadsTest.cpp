// URL text reaching a download window the way a user hands it over: through the window's
// menu, keys and drops, as the toolkit delivers them, with the line ends other programs use.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "WindowFixture.h"
#include "app/IntakeRefusals.h"
#include "app/Menu.h"
#include "app/QuorviApiSocket.h"
#include "app/QuorviServerSocket.h"
#include "app/S_Menu.h"
#include "app/myglobal.h"
#include "downloadwindow/QueueBound.h"
#include "platform/ui/Application.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/EventWindow.h"
#include "platform/ui/MenuCommands.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

class IntakeRoads : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    app_.SetMenuBar(Menu::Shared());
  }

  pf::Ref<DownloadWindow> Shown() {
    pf::Ref<DownloadWindow> w = Open();
    w->Show();
    w->DisclosureTriangle1->SetValue(true);  // the list shows only in the expanded window
    return w;
  }
  static void Focus(pf::Control& c) {
    c.SetFocus();
    ASSERT_TRUE(test::RunUntil([&] { return c.HasFocus(); }, 2000));
  }
  // The clipboard's text pasted into the focused control, by Edit > Paste or by Ctrl+V.
  static void Paste(pf::Control& c, const std::string& text, bool byMenu) {
    pf::SetClipboardText(text);
    Focus(c);
    if (byMenu) {
      pf::RunEnablingPass();
      ASSERT_TRUE(pf::RunMenuCommand("EditPaste"));
    } else {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
  }
  static QWidget* ListViewport(const pf::Ref<DownloadWindow>& w) {
    return static_cast<QAbstractScrollArea*>(w->ListBox1->Widget())->viewport();
  }
  // What a drag from another program delivers: enter, a move, the drop.
  static void DragAndDrop(QWidget* target, const std::string& text) {
    QMimeData mime;
    mime.setText(QString::fromStdString(text));
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at + QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at + QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  // The current item, then the waiting rows.
  static std::vector<std::string> Queue(const pf::Ref<DownloadWindow>& w) {
    std::vector<std::string> urls;
    if (!w->EditField1->Text().empty()) urls.push_back(w->EditField1->Text());
    for (int r = 0; r < w->ListBox1->ListCount(); ++r) urls.push_back(w->ListBox1->Cell(r, 0));
    return urls;
  }

  pf::Application app_;
};

struct Road {
  const char* name;
  std::function<void(const pf::Ref<DownloadWindow>&, const std::string&)> deliver;
};

TEST_F(IntakeRoads, EveryLineEndMakesItsOwnItemOnEveryRoad) {
  const std::vector<Road> roads = {
      {"Edit > Paste on the list",
       [](const pf::Ref<DownloadWindow>& w, const std::string& text) {
         Paste(*w->ListBox1, text, true);
       }},
      {"Ctrl+V on the list", [](const pf::Ref<DownloadWindow>& w,
                                const std::string& text) { Paste(*w->ListBox1, text, false); }},
      {"Ctrl+V into the URL field",
       [](const pf::Ref<DownloadWindow>& w, const std::string& text) {
         Paste(*w->EditField1, text, false);
       }},
      {"Edit > Paste into the entry field, then Return",
       [](const pf::Ref<DownloadWindow>& w, const std::string& text) {
         Paste(*w->EditField2, text, true);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
       }},
      {"a drop on the list", [](const pf::Ref<DownloadWindow>& w,
                                const std::string& text) { DragAndDrop(ListViewport(w), text); }},
  };
  struct Shape {
    const char* name;
    std::string text;
  };
  const std::vector<Shape> shapes = {
      {"LF", "http://h/a.bin\nhttp://h/b.bin\nhttp://h/c.bin\n"},
      {"CR LF", "http://h/a.bin\r\nhttp://h/b.bin\r\nhttp://h/c.bin"},
      {"CR", "http://h/a.bin\rhttp://h/b.bin\rhttp://h/c.bin\r"},
      {"mixed, with empty lines", "\nhttp://h/a.bin\r\n\nhttp://h/b.bin\nhttp://h/c.bin\r"},
  };
  const std::vector<std::string> want = {"http://h/a.bin", "http://h/b.bin", "http://h/c.bin"};
  for (const Road& road : roads) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(road.name) + ", " + shape.name);
      pf::Ref<DownloadWindow> w = Shown();
      road.deliver(w, shape.text);
      EXPECT_EQ(Queue(w), want);
      w->Close();
    }
  }
}

// Lines pasted into a URL field that holds text never join it: wherever the cursor is, the
// field keeps its own text and every pasted line becomes an item, without its blanks. The
// lines go to the queue, so a selection they were pasted over stays part of the current URL,
// on each road a paste takes.
TEST_F(IntakeRoads, LinesPastedIntoTextNeverJoinIt) {
  struct Case {
    const char* name;
    int selStart;  // -1: the end
    int selLength;
    std::string clipboard;
    std::vector<std::string> want;
  };
  const std::string own = "http://h/b.bin";
  const std::vector<std::string> ownAndTwo = {own, "http://h/file2.bin", "http://h/file3.bin"};
  const std::vector<Case> cases = {
      {"at the end", -1, 0, "http://h/file2.bin\nhttp://h/file3.bin", ownAndTwo},
      {"in the middle, with blanks", 9, 0, "  http://h/file2.bin \r\n\thttp://h/file3.bin\n",
       ownAndTwo},
      {"at the start, one line and its end",
       0,
       0,
       "http://h/file2.bin\n",
       {own, "http://h/file2.bin"}},
      {"over a selection", 9, 1, "http://h/file2.bin\rhttp://h/file3.bin", ownAndTwo},
      {"over the whole text", 0, 14, "http://h/file2.bin\rhttp://h/file3.bin", ownAndTwo},
  };
  enum Way { kCtrlV, kEditMenu, kFieldMenu };
  for (const Way way : {kCtrlV, kEditMenu, kFieldMenu}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (way == kCtrlV      ? ", Ctrl+V"
                                          : way == kEditMenu ? ", Edit > Paste"
                                                             : ", the field's menu"));
      pf::Ref<DownloadWindow> w = Shown();
      pf::TextField& field = *w->EditField1;
      Focus(field);
      QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(own));
      ASSERT_EQ(field.Text(), own);
      field.SetSelStart(c.selStart < 0 ? static_cast<int>(own.size()) : c.selStart);
      field.SetSelLength(c.selLength);
      if (way == kFieldMenu) {
        pf::SetClipboardText(c.clipboard);
        pf::DialogResponder responder;
        responder.Push(pf::DialogAnswer::Choose(S_Menu::Paste()));
        QTest::mouseClick(field.Widget(), Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_EQ(responder.Log().size(), 1u);
      } else {
        Paste(field, c.clipboard, way == kEditMenu);
      }
      EXPECT_EQ(Queue(w), c.want);
      EXPECT_EQ(field.SelLength(), 0);
      w->Close();
    }
  }
  // The entry field holds every line until Return: there, lines pasted over a selection take
  // its place.
  pf::Ref<DownloadWindow> w = Shown();
  pf::TextField& entry = *w->EditField2;
  Focus(entry);
  QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(own));
  entry.SetSelStart(9);
  entry.SetSelLength(1);
  Paste(entry, "http://h/file2.bin\nhttp://h/file3.bin", false);
  EXPECT_EQ(entry.Text(), "http://h/.bin\rhttp://h/file2.bin\rhttp://h/file3.bin");
  w->Close();
}

// The Edit menu and its keys act on the focused text field, as they do in any program.
TEST_F(IntakeRoads, TextFieldsTakeTheEditMenuAndItsKeys) {
  pf::Ref<DownloadWindow> w = Shown();
  pf::TextField& field = *w->EditField1;
  Focus(field);
  QWidget* edit = QApplication::focusWidget();
  pf::SetClipboardText("http://h/pasted");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field.Text(), "http://h/pasted");
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field.SelLength(), 15);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field.Text(), "");
  EXPECT_EQ(pf::ClipboardText(), "http://h/pasted");
  pf::RunEnablingPass();
  EXPECT_TRUE(w->EditPaste()->Enabled());
  ASSERT_TRUE(pf::RunMenuCommand("EditPaste"));
  ASSERT_TRUE(pf::RunMenuCommand("EditPaste"));
  EXPECT_EQ(field.Text(), "http://h/pastedhttp://h/pasted");
  field.SetText("http://h/copied");
  ASSERT_TRUE(pf::RunMenuCommand("menu_All"));
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(pf::ClipboardText(), "http://h/copied");
  EXPECT_EQ(w->ListBox1->ListCount(), 0);  // the queue list took nothing

  // A read-only field (a download runs) copies but takes no paste.
  field.SetReadOnly(true);
  pf::SetClipboardText("http://h/other");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  pf::RunMenuCommand("EditPaste");
  EXPECT_EQ(field.Text(), "http://h/copied");
}

// A sender that connects, sends and closes without waiting for anything.
void SendAndClose(int port, const std::string& message) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
    (void)::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
  ::close(fd);
}

// The standing notice boxes.
std::vector<QDialog*> Notices() {
  std::vector<QDialog*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Notice" && w->isVisible()) found.push_back(static_cast<QDialog*>(w));
  return found;
}
std::string NoticeText(QDialog* box) {
  return box->findChild<QLabel*>("MessageText")->text().toStdString();
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What local senders cannot queue never holds the loop: three hundred connect-send-close
// messages of refused lines go to one notice, shown with no loop of its own, while intake goes
// on; a valid message after them is queued at once. The notice belongs to no window: it stands
// when the window closes, grows, and goes with its OK; the next refusal opens a new one.
TEST_F(IntakeRoads, RefusalsFromSendersGoToOneNoticeThatHoldsNothingUp) {
  myglobal::Pref.ErrorLogCheck = 1;
  myglobal::g_ErrorLog.clear();
  pf::Ref<DownloadWindow> w = Shown();
  pf::Ref<QuorviServerSocket> server = pf::New<QuorviServerSocket>();
  server->Port = 0;
  server->MinimumSocketsAvailable = 1;
  server->MaximumSocketsConnected = 99;
  server->Listen();
  ASSERT_TRUE(server->IsListening());
  const int port = server->Port;
  // The real boxes from here on.
  responder_.reset();
  // Every few milliseconds: how deep the loop runs, and any modal box, which is closed so that
  // a fault ends the test instead of hanging it.
  int deepest = 0;
  int modal = 0;
  QTimer probe;
  probe.setInterval(2);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    deepest = std::max(deepest, QThread::currentThread()->loopLevel());
    if (QWidget* m = QApplication::activeModalWidget()) {
      ++modal;
      m->close();
    }
  });
  probe.start();
  test::RunFor(20);
  const int idle = deepest;

  constexpr int kSenders = 300;
  std::atomic<bool> sent{false};
  std::thread senders([&] {
    for (int i = 1; i <= kSenders; ++i)
      SendAndClose(port, "$URL htp:/not-a-url-" + std::to_string(i));
    sent = true;
  });
  const std::string refused = "ではないため、登録しませんでした: htp:/not-a-url-";
  const bool handled = test::RunUntil(
      [&] { return sent && Occurrences(myglobal::g_ErrorLog, "htp:/not-a-url-") == kSenders; },
      60000);
  senders.join();
  ASSERT_TRUE(handled) << Occurrences(myglobal::g_ErrorLog, "htp:/not-a-url-");
  const auto before = std::chrono::steady_clock::now();
  std::thread good([&] { SendAndClose(port, "$URL http://127.0.0.1:9/good.bin"); });
  EXPECT_TRUE(test::RunUntil(
      [&] { return Queue(w) == std::vector<std::string>{"http://127.0.0.1:9/good.bin"}; }, 1000));
  good.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(deepest, idle);
  EXPECT_EQ(modal, 0);
  std::vector<QDialog*> notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  QPointer<QDialog> notice = notices[0];
  EXPECT_EQ(notice->windowModality(), Qt::NonModal);
  EXPECT_EQ(NoticeText(notice).rfind("http、https、ftp の URL ではないため", 0), 0u);
  EXPECT_EQ(Occurrences(NoticeText(notice), refused), 10u);
  EXPECT_NE(NoticeText(notice).find("ほかに登録しなかった行: 290 行"), std::string::npos);

  // Its window closed, the notice stands and grows with the next refusal, which comes to a
  // window opened for it.
  w->TryClose(false);
  ASSERT_TRUE(test::RunUntil([&] { return !w->IsOpen(); }));
  w = nullptr;
  test::RunFor(20);
  ASSERT_TRUE(notice && notice->isVisible());
  QuorviApiSocket().MP_API("$URL htp:/after-the-close");
  ASSERT_EQ(Notices().size(), 1u);
  EXPECT_NE(NoticeText(notice).find("ほかに登録しなかった行: 291 行"), std::string::npos);
  // Its OK ends it; the next refusal opens a notice of its own.
  QPushButton* ok = notice->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_TRUE(test::RunUntil([&] { return notice.isNull(); }));
  QuorviApiSocket().MP_API("$URL htp:/a-new-one");
  notices = Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(NoticeText(notices[0]),
            "http、https、ftp の URL ではないため、登録しませんでした: htp:/a-new-one");
  probe.stop();
  EXPECT_EQ(deepest, idle);
  EXPECT_EQ(modal, 0);
  delete notices[0];
  responder_ = std::make_unique<pf::DialogResponder>();
  server->StopListening();
}

// A message from outside goes to the notice even while a window's event runs (a loop a box
// runs there takes messages too), and so does whatever does not say it is the user's; the
// window's own road keeps its box.
TEST_F(IntakeRoads, OutsideRoadsTellTheNoticeEvenInsideAWindowsEvent) {
  pf::Ref<DownloadWindow> w = Shown();
  {
    pf::EventWindowScope event(w.get());
    QuorviApiSocket().MP_API("$URL htp:/from-a-sender");
    {
      myglobal::IntakeRefusals outside(myglobal::IntakeRefusals::Source::Outside);
      w->MP_ReadDownloadList("htp:/from-the-clipboard", "", false);
    }
    w->MP_ReadDownloadList("htp:/unsaid", "", false);
    // The user's own road says so as it begins (the paste and drop tests drive it by keys).
    myglobal::IntakeRefusals user(myglobal::IntakeRefusals::Source::User);
    w->MP_ReadDownloadList("htp:/pasted", "", false);
  }
  EXPECT_EQ(responder_->Messages(),
            std::vector<std::string>{
                "http、https、ftp の URL ではないため、登録しませんでした: htp:/pasted"});
  // The notice stood all along: each refusal joined the first.
  EXPECT_EQ(responder_->Notices().back(),
            "http、https、ftp の URL ではないため、登録しませんでした: htp:/from-a-sender\r"
            "http、https、ftp の URL ではないため、登録しませんでした: htp:/from-the-clipboard\r"
            "http、https、ftp の URL ではないため、登録しませんでした: htp:/unsaid");
  responder_->CloseNotices();
  QuorviApiSocket().MP_API("$URL htp:/later");
  EXPECT_EQ(responder_->Notices().back(),
            "http、https、ftp の URL ではないため、登録しませんでした: htp:/later");
}

}  // namespace

namespace {

// The window's list and its journal as a kill now leaves them, read into a new window: its
// queue. The list file itself under another name (its journal holds for that file alone).
std::vector<std::string> QueueAfterAKill(const pf::Ref<DownloadWindow>& w, int copy) {
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  const auto path = [&](int n, const std::string& suffix) {
    return folder.Child("SDLlist_" + std::to_string(n) + suffix).NativePath();
  };
  std::vector<std::string> urls;
  if (link(path(w->p_SDLwindowCount, "").c_str(), path(copy, "").c_str()) != 0) return urls;
  if (std::ifstream in(path(w->p_SDLwindowCount, ".ended"), std::ios::binary); in)
    std::ofstream(path(copy, ".ended"), std::ios::binary) << in.rdbuf();
  pf::Ref<DownloadWindow> next = pf::NewWindow<DownloadWindow>();
  next->MP_ListRead(std::to_string(copy));
  if (!next->EditField1->Text().empty()) urls.push_back(next->EditField1->Text());
  for (int r = 0; r < next->ListBox1->ListCount(); ++r) urls.push_back(next->ListBox1->Cell(r, 0));
  const int own = next->p_SDLwindowCount;
  next->Close();
  for (const char* suffix : {"", ".ended"}) std::remove(path(own, suffix).c_str());
  return urls;
}

}  // namespace

// A paste or a drop is on disk once the window has taken it, into a window without a list
// yet and into one with its list on disk, automatic download off and on.
TEST_F(IntakeRoads, WhatIsPastedOrDroppedOutlivesAKill) {
  myglobal::Pref.SDLwindowListSave = 1;
  const int64_t held = QueueBound::Held().items;
  const std::vector<Road> roads = {
      {"Ctrl+V on the list", [](const pf::Ref<DownloadWindow>& w,
                                const std::string& text) { Paste(*w->ListBox1, text, false); }},
      {"a drop on the list", [](const pf::Ref<DownloadWindow>& w,
                                const std::string& text) { DragAndDrop(ListViewport(w), text); }},
  };
  int copy = 5000;
  for (const int autoDL : {0, 1}) {
    myglobal::Pref.AutoDL = autoDL;
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(road.name) + (autoDL ? ", automatic download" : ""));
      pf::Ref<DownloadWindow> w = Shown();
      w->TopWidget()->activateWindow();
      road.deliver(w, "http://h/a.bin\nhttp://h/b.bin");
      EXPECT_EQ(QueueAfterAKill(w, ++copy),
                (std::vector<std::string>{"http://h/a.bin", "http://h/b.bin"}));
      // The copy's window took the focus: this one is the user's again.
      w->TopWidget()->activateWindow();
      road.deliver(w, "http://h/c.bin");
      EXPECT_EQ(QueueAfterAKill(w, ++copy),
                (std::vector<std::string>{"http://h/a.bin", "http://h/b.bin", "http://h/c.bin"}));
      w->AutoDownloadTimer->SetMode(pf::Timer::kOff);
      const int own = w->p_SDLwindowCount;
      w->Close();
      for (const char* suffix : {"", ".ended"})
        std::remove(prefs::PreferenceFolder::Find()
                        .Child("SDLlist_" + std::to_string(own) + suffix)
                        .NativePath()
                        .c_str());
    }
  }
  // The closed windows' queues are gone before the next test counts them.
  EXPECT_TRUE(test::RunUntil([&] { return QueueBound::Held().items == held; }));
}
