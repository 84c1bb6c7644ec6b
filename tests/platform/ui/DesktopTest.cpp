/*
 * Drives the desktop services of the platform layer, among them dialogs, the clipboard, drag and
 * drop, opening of addresses and files, sound and window animation. Outside effects are caught by
 * substitutes: a responder queue answers dialogs, and replaceable hooks stand in for the drag
 * runner, the address opener and the program starter. Those hooks are process-wide, so a test
 * keeps the old one and puts it back before the locals its lambda captured go away. Real modal
 * boxes are closed by a polling timer, and drags are played by sending Qt events straight to a
 * widget.
 */
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include "ExampleWindow.h"
#include "platform/core/MsgBox.h"
#include "support/RunUntil.h"

namespace {

TEST(DesktopTest, DialogsAreAnsweredFromTheQueueAndLogged) {
  pf::InstallMessageBoxSink();
  pf::DialogResponder r;
  r.Push(pf::DialogAnswer::Path("/tmp/in.txt"));
  r.Push(pf::DialogAnswer::Cancel());
  r.Push(pf::DialogAnswer::Path("/tmp/dl"));
  // A message box is logged as entry 0 but takes no answer from the queue, so the first path is
  // still there for GetOpenFile, the cancel goes to GetSaveFile and the second path to
  // SelectFolder. Cancelled dialogs are logged too, which makes five entries.
  pf::MsgBox("Error<MP_x>");
  EXPECT_EQ(pf::GetOpenFile({{"text", {"txt"}}}), "/tmp/in.txt");
  EXPECT_EQ(pf::GetSaveFile({}, "list.txt"), "");
  EXPECT_EQ(pf::SelectFolder("Folder", "Choose the download folder", "/home"), "/tmp/dl");
  EXPECT_EQ(pf::GetOpenFile({}), "");  // an empty queue cancels, never blocks
  ASSERT_EQ(r.Log().size(), 5u);
  EXPECT_EQ(r.Messages(), std::vector<std::string>{"Error<MP_x>"});
  EXPECT_EQ(r.Log()[1].choices, std::vector<std::string>{"text"});
  EXPECT_EQ(r.Log()[2].defaultName, "list.txt");
  EXPECT_EQ(r.Log()[3].prompt, "Choose the download folder");
  EXPECT_EQ(r.Log()[3].startFolder, "/home");
}

// With no responder the box is a real one; a server's words in it are not markup.
TEST(DesktopTest, MessageBoxShowsItsTextAsPlainText) {
  pf::InstallMessageBoxSink();
  std::string text;
  int format = -1;
  QTimer poll;  // answers whatever modal window comes up, so nothing waits for a user
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* label = modal->findChild<QLabel*>("MessageText")) {
      text = label->text().toStdString();
      format = label->textFormat();
    }
    modal->close();
  });
  // The timer has to run before MsgBox is called: the call does not return until the box is
  // closed, and only a tick inside the box's own event loop can read the label and close it.
  poll.start(10);
  pf::MsgBox("<b>Error</b> <MP_x> &amp;\rline 2");
  poll.stop();
  EXPECT_EQ(format, Qt::PlainText);
  // The carriage return in the message comes out as a line feed, while the tags and the &amp; stay
  // letter for letter.
  EXPECT_EQ(text, "<b>Error</b> <MP_x> &amp;\nline 2");
}

// A box goes over the window whose event raised it, transient for that window and holding it
// alone, though another window is in front; a box that no window's event raised goes over
// the front window, and with no window shown over none, holding the whole application.
TEST(DesktopTest, AMessageBoxGoesOverTheWindowThatRaisedIt) {
  pf::InstallMessageBoxSink();
  // Filled in by the timer while a box is up, because the box can no longer be asked once MsgBox
  // has returned.
  struct Seen {
    QWidget* parent = nullptr;
    QWindow* transient = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QPoint centre;
  } seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A widget has no windowHandle until its native window exists, so a box that is not yet
    // visible is left for a later tick.
    if (!box || !box->isVisible()) return;
    seen = {box->parentWidget(), box->windowHandle()->transientParent(), box->windowModality(),
            box->frameGeometry().center()};
    box->reject();
  });
  poll.start(10);
  auto a = pf::NewWindow<example::ExampleWindow>();
  auto b = pf::NewWindow<example::ExampleWindow>();
  a->SetLeft(40);
  b->SetLeft(400);
  b->Show();
  // With a in front the click below would prove nothing, since a box placed over the front window
  // would pass as well.
  ASSERT_EQ(pf::Window::Front().get(), b.get());
  a->PushButton1->Action = [] { pf::MsgBox("from a"); };
  QWidget* button = a->PushButton1->Widget();
  // The click runs the button's Action, and with it the whole life of the box, before it returns,
  // so seen is complete on the next line.
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  EXPECT_EQ(seen.parent, a->TopWidget());
  EXPECT_EQ(seen.transient, a->TopWidget()->windowHandle());
  EXPECT_EQ(seen.modality, Qt::WindowModal);
  // Centres of whole-pixel rectangles are rounded, so a few pixels of difference are allowed.
  EXPECT_LE((seen.centre - a->TopWidget()->frameGeometry().center()).manhattanLength(), 4);

  // Cleared so that values left by the box before cannot pass for those of the next one, even if
  // no box comes up.
  seen = {};
  pf::MsgBox("from a timer");
  EXPECT_EQ(seen.parent, b->TopWidget());
  EXPECT_EQ(seen.modality, Qt::WindowModal);

  a->Hide();
  b->Hide();
  seen = {};
  pf::MsgBox("from nowhere");
  EXPECT_EQ(seen.parent, nullptr);
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  a->Close();
  b->Close();
}

TEST(DesktopTest, ClipboardRoundTrip) {
  pf::SetClipboardText("http://example.com/ファイル");
  EXPECT_TRUE(pf::ClipboardHasText());
  EXPECT_EQ(pf::ClipboardText(), "http://example.com/ファイル");
}

// Sets only the parts that are not empty, so a payload can lack a format altogether instead of
// carrying an empty one. The caller owns the result; Drop and Offer delete what they are given.
QMimeData* Mime(const QString& text, const QList<QUrl>& urls) {
  auto* m = new QMimeData;
  if (!text.isEmpty()) m->setText(text);
  if (!urls.isEmpty()) m->setUrls(urls);
  return m;
}

// For drags that must be taken: the enter event goes first, as in a real drag, and has to be
// accepted before the drop is sent. ASSERT_TRUE leaves with a plain return, so this function has
// to return void.
void Drop(QWidget* target, QMimeData* mime) {
  const QPoint at(10, 10);
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  delete mime;
}

TEST(DesktopTest, TextAndFileDropsReachTheList) {
  auto w = pf::NewWindow<example::ExampleWindow>();
  w->Show();
  // A Qt scroll area receives mouse and drag events on its viewport, not on the outer frame, so
  // the events are sent there.
  QWidget* viewport = static_cast<QAbstractScrollArea*>(w->ListBox1->Widget())->viewport();
  Drop(viewport, Mime("http://example.com/a.zip", {}));
  QTemporaryDir dir;
  const QString a = dir.path() + "/a.bin", b = dir.path() + "/b.bin";
  // One drop carrying two files adds two rows, because the window's handler walks through the
  // items; with the text row before them that makes three. The files are never created, as only
  // their paths matter.
  Drop(viewport, Mime({}, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
  ASSERT_EQ(w->ListBox1->ListCount(), 3);
  EXPECT_EQ(w->ListBox1->Cell(0, 0), "http://example.com/a.zip");
  EXPECT_EQ(w->ListBox1->Cell(1, 0), a.toStdString());
  EXPECT_EQ(w->ListBox1->Cell(2, 0), b.toStdString());
  // Own-drag detection: a drop from this application says so.
  pf::DragItem own = pf::DragItem::FromMime(*std::unique_ptr<QMimeData>(Mime("x", {})), true);
  EXPECT_TRUE(own.FromOwnDrag());
  w->Close();
}

// A list that takes text only, on a window that takes files only.
class DropWindow : public pf::Window {
 public:
  PF_CONTROL(pf::ListBox, TextList);
  std::vector<std::string> got;

 protected:
  // The list and the window each take one kind of drop and write to the same vector, so the prefix
  // "list " or "window " tells which of them handled it.
  void CreateControls() override {
    add<pf::ListBox>("TextList", {10, 10, 200, 100}).with([this](pf::ListBox& l) {
      l.AcceptTextDrop();
      l.DropObject = [this](pf::DragItem& d, int) { got.push_back("list " + Describe(d)); };
    });
    AcceptFileDrop("special/any");
  }
  void Event_DropObject(pf::DragItem& d, int) override { got.push_back("window " + Describe(d)); }

 private:
  static std::string Describe(pf::DragItem& d) {
    // Text and files are reported separately, so a payload holding both would show both; a drop of
    // one file reads "no text file /tmp/a.txt".
    std::string s = d.TextAvailable() ? "text " + d.Text() : "no text";
    for (const std::string& f : d.FolderItems()) s += " file " + f;
    return s;
  }
};

// Offers the drag and drops it when the target takes it.
void Offer(QWidget* target, QMimeData* mime, QPoint at = {20, 20}) {
  QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (enter.isAccepted()) {
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
  }
  delete mime;
}

TEST(DesktopTest, FilesDropAsFilesOnlyWhereFilesAreTaken) {
  auto w = pf::NewWindow<DropWindow>();
  w->Show();
  const QUrl a = QUrl::fromLocalFile("/tmp/a.txt"), b = QUrl::fromLocalFile("/tmp/b.txt");
  QWidget* list = w->TextList->Widget();
  // The payloads are made with the table and deleted by Offer, so a row can be played only once. A
  // null got means the drag must be refused and nothing recorded.
  struct Case {
    QWidget* target;
    QMimeData* mime;
    const char* got;
  } cases[] = {
      {list, Mime("http://a.example/x", {}), "list text http://a.example/x"},
      {list, Mime({}, {QUrl("http://a.example/y")}), "list text http://a.example/y"},
      // The list takes text only; the window under it takes the files.
      {list, Mime({}, {a}), "window no text file /tmp/a.txt"},
      {w->Content(), Mime({}, {a, b}), "window no text file /tmp/a.txt file /tmp/b.txt"},
      {w->Content(), Mime("plain", {}), nullptr},  // the window takes files only
  };
  for (const Case& c : cases) {
    w->got.clear();
    Offer(c.target, c.mime);
    EXPECT_EQ(w->got, c.got ? std::vector<std::string>{c.got} : std::vector<std::string>{})
        << (c.got ? c.got : "refused");
  }
  w->Close();
}

// A drag from another program that offers a move is taken as a copy (else a link): told of a
// move, a text editor would delete the text dragged out of it. On the list and on the window,
// at every step of the drag.
TEST(DesktopTest, DropsOfferingAMoveAreTakenAsCopies) {
  auto w = pf::NewWindow<DropWindow>();
  w->AcceptTextDrop();
  w->Show();
  // Copy is taken whenever it is among the offered actions; the last two rows leave it out, and
  // link is taken instead of the proposed move.
  struct Case {
    QWidget* target;
    Qt::DropActions offered;
    Qt::DropAction taken;
  } cases[] = {
      {w->TextList->Widget(), Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
      {w->Content(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction},
      {w->TextList->Widget(), Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
      {w->Content(), Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target == w->Content() ? "window" : "list");
    w->got.clear();
    QMimeData mime;
    mime.setText("http://a.example/x");
    const QPoint at(20, 20);
    // Shift asks for a move, as a source proposing one does.
    QDragEnterEvent enter(at, c.offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    // Makes sure the event really proposes a move; if it proposed a copy, the checks below would
    // pass without the target choosing anything.
    ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(c.target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), c.taken);
    // Each step gets a new event that proposes the move again, so a target that settled the action
    // only on entering would fail here or at the drop.
    QDragMoveEvent move(at, c.offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(c.target, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), c.taken);
    QDropEvent drop(at, c.offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(c.target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), c.taken);
    EXPECT_EQ(w->got.size(), 1u);
  }
  w->Close();
}

TEST(DesktopTest, RowDragsGoThroughTheRunner) {
  auto w = pf::NewWindow<example::ExampleWindow>();
  pf::ListBox& l = *w->ListBox1;
  l.AddRow(std::vector<std::string>{"http://a/", "7"});
  l.SetEnableDrag(true);
  // Fills the drag item for the row and returns true to let the drag go ahead. Returning false, as
  // the later handler does, calls it off before the runner is reached.
  l.DragRow = [&](pf::DragItem& d, int row) {
    d.SetText(l.Cell(row, 0));
    return true;
  };
  std::string dragged;
  auto old = pf::DragItem::SetRunner(
      [&](const pf::DragItem& d, QWidget*) { dragged = d.ToMime()->text().toStdString(); });
  EXPECT_TRUE(l.DragRowOut(0));
  EXPECT_EQ(dragged, "http://a/");
  l.DragRow = [](pf::DragItem&, int) { return false; };
  // Emptied so that the text of the first drag cannot hide a runner call made by the second.
  dragged.clear();
  EXPECT_FALSE(l.DragRowOut(0));
  pf::DragItem::SetRunner(old);
  EXPECT_EQ(dragged, "");
  w->Close();
}

TEST(DesktopTest, ShowURLPassesOnlyWebAndFtpAddresses) {
  std::vector<std::string> opened;
  auto old = pf::SetUrlOpener([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  for (const char* ok : {"http://a.example/", "HTTPS://a.example/x?y", "ftp://a.example/f"})
    EXPECT_TRUE(pf::ShowURL(ok)) << ok;
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "smb://a/b", "http://", ""})
    EXPECT_FALSE(pf::ShowURL(bad)) << bad;
  pf::SetUrlOpener(old);
  // Exactly three calls means that the refused addresses did not reach the opener at all, rather
  // than reaching it and failing there.
  EXPECT_EQ(opened.size(), 3u);
}

TEST(DesktopTest, LaunchUsesAnArgumentVector) {
  std::vector<std::string> seen;
  auto old = pf::SetProgramStarter([&](const std::string& p, const std::vector<std::string>& a) {
    seen.push_back(p);
    seen.insert(seen.end(), a.begin(), a.end());
    return true;
  });
  EXPECT_TRUE(pf::LaunchFile("/tmp/a b; rm -rf x"));
  pf::SetProgramStarter(old);
  // The path stays a single argument, spaces and semicolon included, so no shell splits or
  // interprets it.
  EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open", "/tmp/a b; rm -rf x"}));
}

TEST(DesktopTest, EndSoundPlaysThroughAPlayerOnThePath) {
  pf::Ref<pf::Sound> s = pf::Sound::Open("endbeep.wav");
  ASSERT_TRUE(s);
  EXPECT_TRUE(pf::Sound::Open("missing.wav").IsNil());
  QTemporaryDir dir;
  const QString out = dir.path() + "/played";
  QFile script(dir.path() + "/paplay");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // Written aside and renamed, so the file never shows before its text does.
  script.write(
      ("#!/bin/sh\necho \"$1\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n")
          .toUtf8());
  // Closing writes out the buffered text, which must be on disk before the script is run.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", dir.path().toUtf8() + ":" + path);
  EXPECT_TRUE(s->Play());
  qputenv("PATH", path);
  // The player is a separate process, so its output may appear some time after Play has returned.
  ASSERT_TRUE(test::RunUntil([&] { return QFile::exists(out); }, 5000));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // trimmed drops the newline that echo adds after the path.
  EXPECT_EQ(f.readAll().trimmed().toStdString(), s->Path());
}

TEST(DesktopTest, GestaltAndKeyboardOverrides) {
  int v = 0;
  ASSERT_TRUE(pf::Gestalt("sysv", v));
  EXPECT_TRUE(v == 0x1040 || v >= 0x0A00);
  // The forced answer holds for the whole process until ResetGestalt, so the reset must follow
  // before other tests ask.
  pf::SetGestaltAnswer(false, 0);
  EXPECT_FALSE(pf::Gestalt("sysv", v));
  pf::ResetGestalt();
  // Qt keeps the modifiers of the last key event an earlier test sent: the override answers
  // the opposite of that, and once it ends the keyboard answers again.
  const bool shift = pf::ShiftKey();
  {
    // The arguments are shift, option and command, in that order; the override ends with the
    // enclosing block.
    pf::KeyboardOverride keys(!shift, false, true);
    EXPECT_EQ(pf::ShiftKey(), !shift);
    EXPECT_FALSE(pf::OptionKey());
    EXPECT_TRUE(pf::CommandKey());
  }
  EXPECT_EQ(pf::ShiftKey(), shift);
}

TEST(DesktopTest, AnimatedResizeEndsAtTheExactFrame) {
  auto w = pf::NewWindow<example::ExampleWindow>();
  w->Show();
  const int left = w->Left(), top = w->Top();
  w->AnimateFrame(left - 40, top - 20, 495, 550, 40);
  // Checked straight after the call with no event loop run in between, so AnimateFrame must have
  // reached its last step before it returns.
  EXPECT_EQ(w->Width(), 495);
  EXPECT_EQ(w->Height(), 550);
  EXPECT_EQ(w->Left(), left - 40);
  EXPECT_EQ(w->Top(), top - 20);
  // The list is tied to both sides, so it grows with the window: 495 - 455 is 40, and 429 + 40 is
  // 469.
  EXPECT_EQ(w->ListBox1->Width(), 469);  // locks followed
  w->Close();
}

}  // namespace
