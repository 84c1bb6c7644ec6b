#include <QAbstractScrollArea>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include "platform/core/MsgBox.h"
#include "platform/ui/NestedLoops.h"
#include "platform/ui/Ui.h"
#include "support/RunUntil.h"

namespace {

class EditWindow : public pf::Window {
 public:
  PF_CONTROL(pf::TextField, EditField1);
  std::vector<std::string>* log = nullptr;
  bool windowAnswers = false;

 protected:
  void Layout() override { ApplyFrame({.title = "edit", .width = 200, .height = 100}); }
  void CreateControls() override {
    add<pf::TextField>("EditField1", {10, 10, 180, 22}).menu("menu_All", &EditWindow::Field_All);
    AddMenuHandler("menu_all", [this] {
      log->push_back("window");
      return windowAnswers;
    });
  }
  void Event_EnableMenuItems() override {
    log->push_back("window-enable");
    GetMenuBar()->Child("menu_All")->SetEnabled(true);
  }

 private:
  bool Field_All() {
    log->push_back("field");
    return false;  // the command goes on to the window
  }
};

struct MenuFixture : ::testing::Test {
  void SetUp() override {
    auto& bar = *app.GetMenuBar();
    bar.AddMenu("menu_Edit", "編集");
    bar.AppendTo("menu_Edit", std::make_unique<pf::MenuItem>("menu_All", "全てを選択", "Cmd+A"));
    bar.AppendTo("menu_Edit", std::make_unique<pf::MenuItem>("UntitledMenu1", "-"));
    bar.AppendTo("menu_Edit",
                 std::make_unique<pf::MenuItem>("menu_ItemInfo", "詳細...", "Cmd+Shift+I", true));
    bar.AppendTo("menu_Edit", std::make_unique<pf::MenuItem>("menu_del", "全てを削除"));
    app.AddMenuHandler("menu_All", [this] {
      log.push_back("app");
      return false;
    });
    app.EnableMenuItems = [this] { log.push_back("app-enable"); };
  }
  pf::Application app;
  std::vector<std::string> log;
};

TEST_F(MenuFixture, CommandsGoControlThenWindowThenApplication) {
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  w->Show();
  w->EditField1->SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return w->EditField1->HasFocus(); }, 2000));
  EXPECT_TRUE(pf::RunMenuCommand("menu_All"));
  EXPECT_EQ(log, (std::vector<std::string>{"field", "window", "app"}));
  log.clear();
  w->windowAnswers = true;  // a true answer ends the chain
  pf::RunMenuCommand("MENU_ALL");
  EXPECT_EQ(log, (std::vector<std::string>{"field", "window"}));
  EXPECT_FALSE(pf::RunMenuCommand("menu_unbound"));
  w->Close();
}

TEST_F(MenuFixture, EnablingPassResetsToAutoEnableThenAsksEveryone) {
  pf::MenuItem& del = *app.GetMenuBar()->Child("menu_del");
  pf::MenuItem& info = *app.GetMenuBar()->Child("menu_ItemInfo");
  del.SetEnabled(true);
  info.SetEnabled(false);
  pf::RunEnablingPass();
  EXPECT_FALSE(del.Enabled());
  EXPECT_TRUE(info.Enabled());
  EXPECT_EQ(log, std::vector<std::string>{"app-enable"});
  // The bar shows the same model in every window; its menu opening runs the pass.
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  log.clear();
  emit app.GetMenuBar()->Child("menu_Edit")->Menu()->aboutToShow();
  EXPECT_EQ(log, (std::vector<std::string>{"app-enable", "window-enable"}));
  EXPECT_TRUE(app.GetMenuBar()->Child("menu_All")->Enabled());
  w->Close();
}

TEST_F(MenuFixture, ShortcutsRunThePassThenTheCommand) {
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  w->Show();
  w->EditField1->SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return w->EditField1->HasFocus(); }, 2000));
  QTest::keyClick(w->EditField1->Widget(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(log,
            (std::vector<std::string>{"app-enable", "window-enable", "field", "window", "app"}));
  // A disabled item's shortcut does nothing; Cmd+Shift is Ctrl+Shift.
  log.clear();
  app.GetMenuBar()->Child("menu_ItemInfo")->SetAutoEnable(false);
  bool ran = false;
  app.AddMenuHandler("menu_ItemInfo", [&] { return ran = true; });
  QTest::keyClick(w->EditField1->Widget(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(ran);
  app.GetMenuBar()->Child("menu_ItemInfo")->SetAutoEnable(true);
  QTest::keyClick(w->EditField1->Widget(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(ran);
  EXPECT_EQ(app.GetMenuBar()->Child("menu_ItemInfo")->QtShortcut(), "Ctrl+Shift+I");
  w->Close();
}

// The Edit commands reach the focused field; a password is never cut to the clipboard.
TEST_F(MenuFixture, EditCommandsActOnTheFocusedFieldButLeaveAPasswordAlone) {
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  w->Show();
  pf::TextField& f = *w->EditField1;
  f.SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return f.HasFocus(); }, 2000));
  pf::SetClipboardText("pasted");
  EXPECT_TRUE(pf::RunMenuCommand("EditPaste"));
  EXPECT_EQ(f.Text(), "pasted");
  f.SetPassword(true);
  f.SetText("secret");
  f.SetSelStart(0);
  f.SetSelLength(6);
  pf::RunMenuCommand("EditCut");
  pf::RunMenuCommand("EditCopy");
  EXPECT_EQ(f.Text(), "secret");
  EXPECT_EQ(pf::ClipboardText(), "pasted");
  w->Close();
}

TEST_F(MenuFixture, ContextualClickBuildsAndAnswersAMenu) {
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  w->Show();
  pf::TextField& f = *w->EditField1;
  std::string chosen;
  f.ConstructContextualMenu = [&](pf::MenuItem& base, int, int) {
    base.AddRow("Copy");
    base.AddRow("-");
    base.AddRow("Select All");
    return true;
  };
  f.ContextualMenuAction = [&](pf::MenuItem& item) {
    chosen = item.Text();
    return true;
  };
  pf::DialogResponder responder;
  responder.Push(pf::DialogAnswer::Choose("Select All"));
  QTest::mouseClick(f.Widget(), Qt::RightButton);
  EXPECT_EQ(chosen, "Select All");
  ASSERT_EQ(responder.Log().size(), 1u);
  EXPECT_EQ(responder.Log()[0].choices, (std::vector<std::string>{"Copy", "-", "Select All"}));
  // The Menu key is a right-click; a Ctrl+click is none.
  chosen.clear();
  QTest::mouseClick(f.Widget(), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(responder.Log().size(), 1u);
  responder.Push(pf::DialogAnswer::Choose("Copy"));
  f.SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return f.HasFocus(); }, 2000));
  QTest::keyClick(f.Widget(), Qt::Key_Menu);
  EXPECT_EQ(chosen, "Copy");
  w->Close();
}

// A list and a text area: their input arrives on a viewport inside the control's widget.
class InputWindow : public pf::Window {
 public:
  PF_CONTROL(pf::ListBox, List1);
  PF_CONTROL(pf::TextArea, Area1);
  PF_CONTROL(pf::PushButton, Push1);

 protected:
  void Layout() override { ApplyFrame({.title = "input", .width = 300, .height = 260}); }
  void CreateControls() override {
    add<pf::ListBox>("List1", {10, 10, 280, 120}).multiSelect().rows({"a", "b", "c"});
    add<pf::TextArea>("Area1", {10, 140, 280, 80});
    add<pf::PushButton>("Push1", {10, 228, 80, 24}).caption("OK");
  }
};

QWidget* Viewport(pf::Control& c) {
  return static_cast<QAbstractScrollArea*>(c.Widget())->viewport();
}

QPoint RowCenter(pf::ListBox& l, int row) {
  auto* tree = static_cast<QTreeView*>(l.Widget());
  return tree->visualRect(tree->model()->index(row, 0)).center();
}

// Every row offered by every menu shown so far.
std::vector<std::string> Choices(const pf::DialogResponder& r) {
  std::vector<std::string> all;
  for (const auto& q : r.Log()) all.insert(all.end(), q.choices.begin(), q.choices.end());
  return all;
}

TEST_F(MenuFixture, ListRowsAndTextAreasRaiseMouseAndContextualEvents) {
  auto w = pf::NewWindow<InputWindow>();
  w->Show();
  pf::ListBox& l = *w->List1;
  std::vector<std::string> seen;
  l.MouseDown = [&](int x, int y) {
    seen.push_back("down " + std::to_string(x) + "," + std::to_string(y) +
                   (pf::IsContextualClick() ? " contextual" : ""));
    return false;
  };
  l.ConstructContextualMenu = [&](pf::MenuItem& base, int, int) {
    base.AddRow("Delete All");
    return true;
  };
  l.ContextualMenuAction = [&](pf::MenuItem& item) {
    seen.push_back("chose " + item.Text());
    return true;
  };
  pf::DialogResponder responder;
  responder.Push(pf::DialogAnswer::Choose("Delete All"));
  const QPoint at = RowCenter(l, 1);
  const QPoint inList = Viewport(l)->mapTo(l.Widget(), at);
  QTest::mouseClick(Viewport(l), Qt::RightButton, {}, at);
  const std::string where = std::to_string(inList.x()) + "," + std::to_string(inList.y());
  EXPECT_EQ(seen, (std::vector<std::string>{"down " + where + " contextual", "chose Delete All"}));
  EXPECT_EQ(Choices(responder), std::vector<std::string>{"Delete All"});

  // Clicks on the text area raise MouseDown and MouseUp once each, also those the viewport
  // leaves to its parent.
  pf::TextArea& a = *w->Area1;
  int downs = 0, ups = 0;
  a.MouseDown = [&](int, int) { return ++downs, false; };
  a.MouseUp = [&](int, int) { ++ups; };
  QTest::mouseClick(Viewport(a), Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  QTest::mouseClick(Viewport(a), Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
  w->Close();
}

// Ctrl+click adds a row to the selection or takes it out, Shift+click extends it, also in a
// list with a menu; the menu comes on the right button and on the Menu key.
TEST_F(MenuFixture, CtrlAndShiftClicksSelectAndTheMenuComesByRightClickOrMenuKey) {
  auto w = pf::NewWindow<InputWindow>();
  w->Show();
  pf::ListBox& l = *w->List1;
  l.AddRow("d");
  l.AddRow("e");
  int asked = 0;
  l.ConstructContextualMenu = [&](pf::MenuItem& base, int, int) {
    base.AddRow("Select All");
    return ++asked, true;
  };
  auto selected = [&] {
    std::vector<int> rows;
    for (int r = 0; r < l.ListCount(); ++r)
      if (l.Selected(r)) rows.push_back(r);
    return rows;
  };
  pf::DialogResponder responder;  // empty: each menu is dismissed
  QWidget* rows = Viewport(l);
  QTest::mouseClick(rows, Qt::LeftButton, {}, RowCenter(l, 1));
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, RowCenter(l, 3));
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, RowCenter(l, 2));
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, RowCenter(l, 4));
  EXPECT_EQ(selected(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(responder.Log().empty());
  // A menu shown keeps the click: the selection stays.
  QTest::mouseClick(rows, Qt::RightButton, {}, RowCenter(l, 0));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(selected(), (std::vector<int>{1, 3, 4}));
  l.SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return l.HasFocus(); }, 2000));
  QTest::keyClick(l.Widget(), Qt::Key_Menu);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Choices(responder), (std::vector<std::string>{"Select All", "Select All"}));
  EXPECT_EQ(selected(), (std::vector<int>{1, 3, 4}));

  // A declined right-click the text area's viewport leaves to its parent is raised once.
  pf::TextArea& a = *w->Area1;
  int downs = 0, menus = 0;
  a.MouseDown = [&](int, int) { return ++downs, false; };
  a.ConstructContextualMenu = [&](pf::MenuItem&, int, int) { return ++menus, false; };
  QTest::mouseClick(Viewport(a), Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(menus, 1);
  w->Close();
}

TEST_F(MenuFixture, WindowBackgroundHasItsOwnContextualMenu) {
  auto w = pf::NewWindow<InputWindow>();
  w->Show();
  std::vector<std::string> seen;
  w->ConstructContextualMenu = [&](pf::MenuItem& base, int x, int y) {
    seen.push_back("window " + std::to_string(x) + "," + std::to_string(y));
    base.AddRow("Paste");
    base.AddRow("Paste & URLTranslation");
    return true;
  };
  w->ContextualMenuAction = [&](pf::MenuItem& item) {
    seen.push_back("chose " + item.Text());
    return true;
  };
  w->List1->ConstructContextualMenu = [&](pf::MenuItem& base, int, int) {
    seen.push_back("list");
    base.AddRow("Delete All");
    return true;
  };
  pf::DialogResponder responder;
  responder.Push(pf::DialogAnswer::Choose("Paste & URLTranslation"));
  QTest::mouseClick(w->Content(), Qt::RightButton, {}, QPoint(200, 240));
  EXPECT_EQ(seen, (std::vector<std::string>{"window 200,240", "chose Paste & URLTranslation"}));
  // A control that shows its own menu keeps the click; one without lets it reach the window.
  seen.clear();
  QTest::mouseClick(Viewport(*w->List1), Qt::RightButton, {}, RowCenter(*w->List1, 0));
  QTest::mouseClick(w->Push1->Widget(), Qt::RightButton, {}, QPoint(5, 6));
  QTest::mouseClick(w->Content(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 240));
  EXPECT_EQ(seen, (std::vector<std::string>{"list", "window 15,234"}));
  // The Menu key that the focused control has no menu for climbs to the window.
  seen.clear();
  w->Push1->SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return w->Push1->HasFocus(); }, 2000));
  QTest::keyClick(w->Push1->Widget(), Qt::Key_Menu);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("window ", 0), 0u);
  EXPECT_EQ(Choices(responder), (std::vector<std::string>{
                                    "Paste", "Paste & URLTranslation", "Delete All", "Paste",
                                    "Paste & URLTranslation", "Paste", "Paste & URLTranslation"}));
  w->Close();
}

// A bevel button with a menu, as the download window's settings button, whose Action
// builds the menu again.
class BevelWindow : public pf::Window {
 public:
  PF_CONTROL(pf::BevelButton, Settings);
  std::vector<int> actions;  // MenuValue as each Action saw it

 protected:
  void Layout() override { ApplyFrame({.title = "bevel", .width = 120, .height = 60}); }
  void CreateControls() override {
    add<pf::BevelButton>("Settings", {10, 10, 40, 22})
        .with([](pf::BevelButton& b) { b.SetHasMenu(true); })
        .rows({"Preference...", "-", "Individual Preference..."})
        .on(&pf::BevelButton::Action, [this](pf::BevelButton& b) {
          actions.push_back(b.MenuValue());
          b.DeleteAllRows();
          for (const char* row : {"Preference...", "-", "Individual Preference..."}) b.AddRow(row);
        });
  }
};

TEST_F(MenuFixture, BevelButtonMenuSetsMenuValueWhileItsActionRuns) {
  auto w = pf::NewWindow<BevelWindow>();
  w->Show();
  pf::BevelButton& b = *w->Settings;
  EXPECT_EQ(b.MenuValue(), -1);
  pf::DialogResponder responder;
  struct Case {
    pf::DialogAnswer answer;
    std::vector<int> actions;
  } cases[] = {
      {pf::DialogAnswer::Choose("Individual Preference..."), {2}},
      {pf::DialogAnswer::Choose("Preference..."), {0}},
      {pf::DialogAnswer::Cancel(), {}},
      {pf::DialogAnswer::Choose("-"), {}},     // a separator is never chosen
      {pf::DialogAnswer::Choose("Quit"), {}},  // nor a row the menu lacks
  };
  for (const Case& c : cases) {
    w->actions.clear();
    responder.Push(c.answer);
    QTest::mouseClick(b.Widget(), Qt::LeftButton);
    EXPECT_EQ(w->actions, c.actions) << c.answer.choice;
    EXPECT_EQ(b.MenuValue(), -1) << c.answer.choice;
  }
  ASSERT_EQ(responder.Log().size(), 5u);
  EXPECT_EQ(responder.Log().back().choices,
            (std::vector<std::string>{"Preference...", "-", "Individual Preference..."}));
  EXPECT_EQ(responder.Pending(), 0u);
  w->Close();
}

TEST_F(MenuFixture, QuitRunsTheSequenceAfterOpenEnds) {
  std::vector<std::string> order;
  struct Closing : pf::Window {
    std::vector<std::string>* order;
    void Event_Close() override { order->push_back("window Close"); }
    bool Event_CancelClose(bool quitting) override {
      order->push_back(quitting ? "window CancelClose quitting" : "window CancelClose");
      return false;
    }
  };
  auto w = pf::NewWindow<Closing>();
  w->order = &order;
  app.Opened = [&] {
    app.Quit(3);
    order.push_back("Open ran on");
  };
  app.CancelClose = [&](bool) {
    order.push_back("app CancelClose");
    return false;
  };
  app.Closed = [&] { order.push_back("app Close"); };
  app.RaiseOpen();
  ASSERT_TRUE(test::RunUntil([&] { return app.Finished(); }, 2000));
  EXPECT_EQ(order,
            (std::vector<std::string>{"Open ran on", "app CancelClose",
                                      "window CancelClose quitting", "window Close", "app Close"}));
  EXPECT_EQ(app.ExitCode(), 3);
  EXPECT_FALSE(app.HasTrayIcon());  // offscreen has no tray
}

TEST_F(MenuFixture, CancelledQuitLeavesWindowsOpen) {
  auto w = pf::NewWindow<EditWindow>();
  w->log = &log;
  w->CancelClose = [](bool) { return true; };
  EXPECT_FALSE(app.RunQuitSequence());
  EXPECT_TRUE(w->IsOpen());
  w->Close();
}

}  // namespace

// A quit asked while a message box, a context menu or a modal window runs its own loop: that
// loop ends, its opener runs on with its window still open, and only then the sequence closes
// the windows.
TEST(ApplicationQuit, FromInsideANestedLoopWaitsForItsOpener) {
  for (const std::string kind : {"box", "menu", "contextual menu", "modal"}) {
    SCOPED_TRACE(kind);
    pf::Application app;
    std::vector<std::string> order;
    struct Closing : pf::Window {
      std::vector<std::string>* order = nullptr;
      void Event_Close() override {
        if (order) order->push_back("window Close");
      }
    };
    auto w = pf::NewWindow<Closing>();
    w->order = &order;
    auto modal = pf::NewWindow<pf::Window>();
    QTimer::singleShot(50, [&] { app.Quit(0); });
    // Should the quit not end the loop, the test still ends.
    QTimer::singleShot(3000, [] {
      if (QWidget* m = QApplication::activeModalWidget()) m->close();
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    if (kind == "box") {
      pf::MsgBox("box");
    } else if (kind == "menu") {
      QMenu menu;
      menu.addAction("item");
      menu.exec(QPoint(10, 10));
    } else if (kind == "contextual menu") {
      pf::MenuItem base;
      base.AddRow("item");
      EXPECT_EQ(base.PopUp(w->TopWidget()), nullptr);
      EXPECT_EQ(pf::NestedLoops::Count(), 0);
    } else {
      modal->ShowModal();
    }
    order.push_back(std::string("opener ran on") + (w->IsOpen() ? ", window open" : ""));
    ASSERT_TRUE(test::RunUntil([&] { return app.Finished(); }, 3000));
    EXPECT_EQ(order, (std::vector<std::string>{"opener ran on, window open", "window Close"}));
    EXPECT_FALSE(modal->IsOpen());
  }
}

// Under the running loop the last window's close runs the quit: a window made on the same
// turn (one replaced) keeps the program, a window of a modal kind does not.
TEST(ApplicationQuit, TheLastWindowsCloseQuits) {
  struct ModalKind : pf::Window {
    void Layout() override { ApplyFrame({.title = "modal", .kind = pf::FrameKind::MovableModal}); }
  };
  pf::Application app;
  std::vector<std::string> order;
  pf::Ref<pf::Window> kept, modal;
  app.Opened = [&] {
    pf::NewWindow<pf::Window>()->Close();
    kept = pf::NewWindow<pf::Window>();
    modal = pf::NewWindow<ModalKind>();
    QTimer::singleShot(200, [&] {
      order.push_back(app.QuitRequested() || app.Finished() ? "quit" : "running");
      kept->Close();
    });
  };
  app.Closed = [&] { order.push_back("app Close"); };
  QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });  // should no quit come
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"running", "app Close"}));
  EXPECT_FALSE(modal->IsOpen());
}

// Only a close of the user's own ends the program: a window the program closes by itself
// (done with its work) and a passing window (the about box) end nothing; while a window is
// still to come the last close waits, and is judged once it came.
TEST(ApplicationQuit, OnlyTheLastCloseOfTheUsersOwnQuits) {
  struct Coming : pf::Application {
    bool coming = true;
    bool WindowsComing() const override { return coming; }
  };
  Coming app;
  std::vector<std::string> order;
  const auto state = [&] { return app.QuitRequested() || app.Finished() ? "quit" : "running"; };
  pf::Ref<pf::Window> passing;
  app.Opened = [&] {
    passing = pf::NewWindow<pf::Window>();
    passing->SetKeepsProgramRunning(false);
    pf::NewWindow<pf::Window>()->CloseOnItsOwn();
    QTimer::singleShot(200, [&] {
      order.push_back(state());
      pf::NewWindow<pf::Window>()->Close();  // the last, while a window is still to come
      QTimer::singleShot(200, [&] {
        order.push_back(state());
        app.coming = false;
        app.WindowsCame();
      });
    });
  };
  app.Closed = [&] { order.push_back("app Close"); };
  QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });  // should no quit come
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"running", "running", "app Close"}));
  EXPECT_FALSE(passing->IsOpen());
}

namespace {
struct Listed : pf::Window {
  PF_CONTROL(pf::TextField, EditField1);
  void Layout() override { ApplyFrame({.title = "listed", .width = 200, .height = 100}); }
  void CreateControls() override { add<pf::TextField>("EditField1", {10, 10, 180, 22}); }
};
}  // namespace

// A menu's loop ends whatever closes the menu; no menu opens inside an open one; a window that
// closes ends its menus and boxes, and its controls live on until their loops are over.
TEST(NestedLoops, EndWithTheirMenuOrWindowAndKeepWhatTheWindowLeft) {
  pf::Application app;
  pf::MenuItem base;
  base.AddRow("one");
  base.AddRow("two");

  // Each end of the menu ends its loop; a second menu asked meanwhile does not open.
  struct Case {
    const char* name;
    std::function<void(QMenu&)> end;
    pf::MenuItem* chosen;
  } cases[] = {
      {"Escape", [](QMenu& m) { QTest::keyClick(&m, Qt::Key_Escape); }, nullptr},
      {"a click outside",
       [](QMenu& m) {
         QTest::mouseClick(&m, Qt::LeftButton, {}, {-20, -20});
       },
       nullptr},
      {"an item",
       [](QMenu& m) {
         QTest::mouseClick(&m, Qt::LeftButton, {}, m.actionGeometry(m.actions().at(1)).center());
       },
       &base.Item(1)},
      {"hidden by the program", [](QMenu& m) { m.hide(); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QObject guard;
    bool secondRefused = false;
    QTimer::singleShot(50, &guard, [&] {
      pf::MenuItem other;
      other.AddRow("x");
      secondRefused = other.PopUp() == nullptr && !other.Menu()->isVisible();
      c.end(*base.Menu());
    });
    QTimer::singleShot(3000, &guard, [] {
      if (QWidget* p = QApplication::activePopupWidget()) p->close();
    });
    EXPECT_EQ(base.PopUp(), c.chosen);
    EXPECT_TRUE(secondRefused);
    EXPECT_EQ(pf::NestedLoops::Count(), 0);
    EXPECT_FALSE(base.Menu()->isVisible());
  }

  for (const std::string kind : {"menu", "box"}) {
    SCOPED_TRACE(kind);
    auto w = pf::NewWindow<Listed>();
    w->Show();
    QPointer<QWidget> field = w->EditField1->Widget();
    QObject guard;
    QTimer::singleShot(50, &guard, [&] { w->Close(); });
    bool stuck = false;
    QTimer::singleShot(3000, &guard,
                       [&] {  // should the close not end the loop, the test still ends
                         stuck = pf::NestedLoops::Count() > 0;
                         if (QWidget* m = QApplication::activeModalWidget()) m->close();
                         if (QWidget* p = QApplication::activePopupWidget()) p->close();
                       });
    if (kind == "menu") {
      EXPECT_EQ(base.PopUp(w->TopWidget()), nullptr);
    } else {
      pf::EventWindowScope scope(w.get());
      pf::MsgBox("over the window");
    }
    EXPECT_FALSE(stuck);
    EXPECT_EQ(pf::NestedLoops::Count(), 0);
    EXPECT_FALSE(field.isNull());  // freed only once the loop is over
    ASSERT_TRUE(test::RunUntil([&] { return field.isNull(); }));
  }
}
