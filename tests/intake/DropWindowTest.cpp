#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <fstream>
#include <string>
#include <vector>

#include "app/S_Menu.h"
#include "app/ServicesProfile.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "intake/DropWindow.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"
#include "support/RunUntil.h"

namespace {

// Every URL a download window holds: the current item, then the waiting rows.
std::vector<std::string> Queue(const std::shared_ptr<DownloadWindow>& w) {
  std::vector<std::string> urls;
  if (!w->EditField1->Text().empty()) urls.push_back(w->EditField1->Text());
  for (int r = 0; r < w->ListBox1->ListCount(); ++r) urls.push_back(w->ListBox1->Cell(r, 0));
  return urls;
}

std::vector<std::shared_ptr<DownloadWindow>> DownloadWindows() {
  std::vector<std::shared_ptr<DownloadWindow>> out;
  for (auto& w : pf::Window::List())
    if (auto d = w.As<DownloadWindow>()) out.push_back(d.Shared());
  return out;
}

class DropWindowTest : public app_test::ServicesProfile {
 protected:
  void SetUp() override {
    ServicesProfile::SetUp();
    responder = std::make_unique<pf::DialogResponder>();
    myglobal::Pref.URLTranslation = 0;
    DownloadWindow::Install();
    DropWindow::Install();
    myglobal::MG_OpenDoropWindow();
    drop = DropWindowBase::Open().As<DropWindow>();
    ASSERT_TRUE(drop);
  }
  void TearDown() override {
    drop = nullptr;
    ServicesProfile::TearDown();
    responder.reset();
  }
  // A drop of a text and a text file while the pointer is over the zone.
  void DropTwo(const std::string& text, const std::string& fileText) {
    const std::string path = root + "/dropped.txt";
    Write(path, fileText);
    pf::DragItem item;
    item.SetText(text);
    item.AddFolderItem(path);
    drop->Canvas1_MouseEnter(drop->Canvas1(0));
    drop->Event_DropObject(item, 0);
    drop->Canvas1_MouseExit(drop->Canvas1(0));
  }

  // A drag from another program as the windowing system delivers it: enter, moves and (when
  // `drops`) the drop, to the widget under the point that takes drops; the pointer itself
  // never enters the zone.
  void DragFromOutside(const std::string& text, bool drops) {
    QWidget* top = drop->TopWidget();
    const QPoint at(DropWindow::kSide / 2, DropWindow::kSide / 2);
    QWidget* target = top->childAt(at);
    while (target && !target->acceptDrops()) target = target->parentWidget();
    ASSERT_NE(target, nullptr);
    QMimeData mime;
    mime.setText(QString::fromStdString(text));
    const QPoint local = target->mapFrom(top, at);
    QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    for (int step = 1; step <= 3; ++step) {
      QDragMoveEvent move(local + QPoint(step, 0), Qt::CopyAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
      QApplication::sendEvent(target, &move);
    }
    if (!drops) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
      return;
    }
    QDropEvent dropped(local + QPoint(3, 0), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
  }

  std::unique_ptr<pf::DialogResponder> responder;
  pf::Ref<DropWindow> drop;
};

TEST_F(DropWindowTest, ADragFromAnotherProgramThatEndsInADropIsTaken) {
  drop->Show();
  DragFromOutside("http://a/1\nhttp://a/2", true);
  ASSERT_EQ(DownloadWindows().size(), 1u);
  auto first = DownloadWindows()[0];
  EXPECT_EQ(Queue(first), (std::vector<std::string>{"http://a/1", "http://a/2"}));
  // The next drag is taken too, though no pointer exit came between the two.
  DragFromOutside("http://a/3", true);
  EXPECT_EQ(Queue(first).back(), "http://a/3");
  // A drag that passes over and leaves takes nothing and leaves the zone unentered.
  DragFromOutside("http://a/4", false);
  EXPECT_EQ(Queue(first).size(), 3u);
  EXPECT_FALSE(drop->p_EnterCheck[0]);
  EXPECT_EQ(DownloadWindows().size(), 1u);
}

TEST_F(DropWindowTest, OpensSmallMarksItselfOpenAndStoresItsPlaceOnClose) {
  EXPECT_TRUE(myglobal::g_DropWindowCheck[0]);
  EXPECT_EQ(myglobal::Pref.DropWindowCheck, 1);
  EXPECT_EQ(drop->Width(), DropWindow::kSide);
  EXPECT_EQ(drop->Height(), DropWindow::kSide);
  EXPECT_EQ(drop->Kind(), pf::FrameKind::GlobalFloating);
  QImage img = drop->TopWidget()->grab().toImage();
  const QString dir = qEnvironmentVariable("QUORVIN_GALLERY_DIR");
  if (!dir.isEmpty()) img.save(QDir(dir).filePath("drop-window.png"));
  myglobal::MG_OpenDoropWindow();
  EXPECT_FALSE(myglobal::g_DropWindowCheck[0]);
  EXPECT_FALSE(DropWindowBase::Open());
  EXPECT_EQ(myglobal::Pref.DropWindowWidth, DropWindow::kSide);
  EXPECT_EQ(myglobal::Pref.DropWindowCheck, 0);
}

TEST_F(DropWindowTest, AHeldPressOpensTheMenuOnceAndItsCommandsAct) {
  pf::Canvas& zone = drop->Canvas1(0);
  drop->Canvas1_MouseEnter(zone);
  // Released within 800 ms: no menu.
  drop->Canvas1_MouseDown(zone, 5, 5);
  test::RunFor(300);
  drop->Canvas1_MouseUp(zone, 5, 5);
  test::RunFor(700);
  EXPECT_TRUE(responder->Log().empty());
  // Held: the menu, with its five rows, once.
  responder->Push(pf::DialogAnswer::Choose(S_Menu::NewDownloadWindow()));
  drop->Canvas1_MouseDown(zone, 5, 5);
  ASSERT_TRUE(test::RunUntil([&] { return !responder->Log().empty(); }, 2000));
  test::RunFor(900);
  ASSERT_EQ(responder->Log().size(), 1u);
  EXPECT_EQ(responder->Log()[0].kind, "PopupMenu");
  EXPECT_EQ(responder->Log()[0].choices,
            (std::vector<std::string>{S_Menu::NewDownloadWindow(), "-", S_Menu::Preference(), "-",
                                      S_Menu::Quit()}));
  drop->Canvas1_MouseUp(zone, 5, 5);
  ASSERT_EQ(DownloadWindows().size(), 1u);
  EXPECT_TRUE(DownloadWindows()[0]->p_FirstSetupCheck);
  EXPECT_TRUE(Queue(DownloadWindows()[0]).empty());
  // Leaving the zone while held cancels; the command acts only over the zone.
  drop->Canvas1_MouseDown(zone, 5, 5);
  drop->Canvas1_MouseExit(zone);
  test::RunFor(900);
  EXPECT_EQ(responder->Log().size(), 1u);
  drop->ContextualMenu1_Action(*drop->ContextualMenu1, S_Menu::NewDownloadWindow());
  EXPECT_EQ(DownloadWindows().size(), 1u);
  // A contextual click's menu takes the press, whose release goes to the menu: closed without
  // a choice, it does not open again when the hold time is up.
  drop->Canvas1_MouseEnter(zone);
  pf::NoteMouseDown(true);
  drop->Canvas1_MouseDown(zone, 5, 5);
  pf::NoteMouseDown(false);
  EXPECT_EQ(responder->Log().size(), 2u);
  test::RunFor(900);
  EXPECT_EQ(responder->Log().size(), 2u);
}

TEST_F(DropWindowTest, TwoItemsGoWhereTheRulesSay) {
  // Rule 4: no download window: a new one takes both texts, each line its own item.
  DropTwo("http://a/1\nhttp://a/2", "http://f/1\r\nhttp://f/2\n");
  ASSERT_EQ(DownloadWindows().size(), 1u);
  auto first = DownloadWindows()[0];
  EXPECT_EQ(Queue(first),
            (std::vector<std::string>{"http://a/1", "http://a/2", "http://f/1", "http://f/2"}));
  // Rule 3: the active window.
  DropTwo("http://a/3", "http://f/3");
  EXPECT_EQ(DownloadWindows().size(), 1u);
  EXPECT_EQ(Queue(first).back(), "http://f/3");
  // A second drop before the pointer left is ignored.
  drop->Canvas1_MouseEnter(drop->Canvas1(0));
  pf::DragItem once;
  once.SetText("http://a/4");
  drop->Event_DropObject(once, 0);
  drop->Event_DropObject(once, 0);
  drop->Canvas1_MouseExit(drop->Canvas1(0));
  EXPECT_EQ(Queue(first).size(), 7u);
  // Rule 2: a new window every drop, the open one untouched.
  myglobal::Pref.DropNewOpenWindow = 1;
  DropTwo("http://b/1", "http://b/2");
  ASSERT_EQ(DownloadWindows().size(), 2u);
  EXPECT_EQ(Queue(first).size(), 7u);
  // Shift: into the URL field, the last text wins, nothing queued.
  myglobal::Pref.DropNewOpenWindow = 0;
  {
    pf::KeyboardOverride shift(true, false, false);
    auto active = myglobal::g_ActiveDWindowS.As<DownloadWindow>().Shared();
    const size_t before = active->ListBox1->ListCount();
    DropTwo("http://s/1", "http://s/2");
    EXPECT_EQ(active->EditField1->Text(), "http://s/2");
    EXPECT_EQ(static_cast<size_t>(active->ListBox1->ListCount()), before);
  }
  // Rule 1: browser mode wins over the others: a hidden new window.
  myglobal::Pref.DownloadByBrowser = 1;
  myglobal::Pref.DropNewOpenWindow = 1;
  const size_t count = DownloadWindows().size();
  DropTwo("http://br/1", "http://br/2");
  // The hidden window hands its first URL to the browser and closes itself.
  ASSERT_EQ(DownloadWindows().size(), count);
  // Outside the zone nothing is taken.
  pf::DragItem outside;
  outside.SetText("http://o/1");
  drop->Event_DropObject(outside, 0);
  EXPECT_EQ(DownloadWindows().size(), count);
  EXPECT_TRUE(responder->Messages().empty());
}

}  // namespace
