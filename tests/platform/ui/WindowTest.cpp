#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ExampleWindow.h"
#include "support/RunUntil.h"

namespace {

using example::ExampleWindow;

struct Row {
  const char* name;
  int index;
  pf::Rect rect;
};

// Geometry is the table's, in window coordinates, whatever the container.
TEST(WindowTest, ControlsSitWhereTheTableSays) {
  auto w = pf::NewWindow<ExampleWindow>();
  EXPECT_EQ(w->Width(), 455);
  EXPECT_EQ(w->Height(), 530);
  const Row rows[] = {{"ListBox1", -1, {12, 179, 429, 308}},
                      {"BevelButton3", -1, {401, 493, 40, 22}},
                      {"ScriptCheckBox1", -1, {25, 215, 169, 20}},
                      {"CheckBoxOption", 2, {-255, 415, 112, 20}}};
  for (const Row& r : rows) {
    pf::Control* c = w->ControlNamed(r.name, r.index);
    ASSERT_NE(c, nullptr) << r.name;
    const QRect g = c->Widget()->geometry();
    EXPECT_EQ(g, QRect(r.rect.left, r.rect.top, r.rect.width, r.rect.height)) << r.name;
    EXPECT_EQ(c->Widget()->parentWidget(), w->Content()) << r.name;
  }
  EXPECT_EQ(w->seen.front(), "Open");
  EXPECT_EQ(w->ControlNamed("listbox1"), &w->ListBox1.Get());  // names ignore case
  w->Close();
}

TEST(WindowTest, LocksFollowEveryResize) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->SetWidth(400);
  w->SetHeight(560);
  EXPECT_EQ(w->Width(), 400);
  // L T R B stretches, R B moves, L T stays.
  EXPECT_EQ(w->ListBox1->Widget()->geometry(), QRect(12, 179, 374, 338));
  EXPECT_EQ(w->BevelButton3->Widget()->geometry(), QRect(346, 523, 40, 22));
  EXPECT_EQ(w->EditField2->Widget()->geometry(), QRect(12, 523, 327, 22));
  EXPECT_EQ(w->ScriptCheckBox1->Widget()->geometry(), QRect(25, 215, 169, 20));
  EXPECT_EQ(w->PushButton1->Left(), 275);
  w->SetWidth(300);  // below the minimum
  EXPECT_EQ(w->Width(), 400);
  w->Close();
}

TEST(WindowTest, PagesAndContainersHideAndDisableTheirControls) {
  auto w = pf::NewWindow<ExampleWindow>();
  EXPECT_FALSE(w->ListBox1->Widget()->isHidden());
  EXPECT_TRUE(w->ScriptCheckBox1->Widget()->isHidden());  // page 2 while page 1 shows
  w->SegmentedControl1->SetValue(1);
  EXPECT_EQ(w->PagePanel1->Value(), 1);
  EXPECT_EQ(w->seen.back(), "PagePanel1_Change 1");
  EXPECT_TRUE(w->ListBox1->Widget()->isHidden());
  EXPECT_FALSE(w->ScriptCheckBox1->Widget()->isHidden());
  w->GroupBox1->SetEnabled(false);
  EXPECT_FALSE(w->ScriptCheckBox1->Widget()->isEnabled());
  EXPECT_TRUE(w->ScriptCheckBox1->Enabled());  // its own property is unchanged
  w->GroupBox1->SetVisible(false);
  EXPECT_TRUE(w->ScriptCheckBox1->Widget()->isHidden());
  EXPECT_FALSE(w->CheckBoxOption(0).Widget()->isEnabled());
  w->Close();
}

TEST(WindowTest, TabOrderFollowsTabIndexWithinEachParent) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->SegmentedControl1->SetValue(1);
  std::vector<QWidget*> expect = {w->ScriptCheckBox1->Widget(), w->RadioButton1->Widget(),
                                  w->RadioButton2->Widget()};
  for (size_t i = 0; i + 1 < expect.size(); ++i)
    EXPECT_EQ(expect[i]->nextInFocusChain(), expect[i + 1]);
  // Window level: ListBox1 (1) before EditField2 (2) before PopupMenu1 (4).
  QWidget* after = w->ListBox1->Widget()->nextInFocusChain();
  while (after && !(after->focusPolicy() & Qt::TabFocus)) after = after->nextInFocusChain();
  EXPECT_EQ(after, w->EditField2->Widget()) << after->metaObject()->className();
  w->Close();
}

TEST(WindowTest, UserInputReachesTheHandlersWithTheSender) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  QTest::mouseClick(w->PushButton1->Widget(), Qt::LeftButton);
  EXPECT_EQ(w->seen.back(), "PushButton1_Action");
  QTest::keyClicks(w->EditField2->Widget(), "ab");
  EXPECT_EQ(w->seen.back(), "EditField2_TextChange ab");
  // Return in a field that does not take it presses the default button.
  w->seen.clear();
  QTest::keyClick(w->EditField2->Widget(), Qt::Key_Return);
  EXPECT_EQ(w->seen, std::vector<std::string>{"PushButton1_Action"});
  // A handled key stops; an unhandled one goes on to the list.
  w->ListBox1->AddRow("a");
  w->ListBox1->AddRow("b");
  w->ListBox1->SetListIndex(0);
  QTest::keyClick(w->ListBox1->Widget(), Qt::Key_Down);
  EXPECT_EQ(w->seen.back(), "ListBox1_KeyDown 31");
  EXPECT_EQ(w->ListBox1->ListIndex(), 1);
  QTest::mouseClick(w->BevelButton3->Widget(), Qt::LeftButton);
  EXPECT_EQ(w->seen.back(), "BevelButton3_Action");
  w->Close();
}

TEST(WindowTest, ValuesSetFromCodeRaiseOncePerRealChange) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->seen.clear();
  w->ScriptCheckBox1->SetValue(true);
  w->ScriptCheckBox1->SetValue(true);
  w->EditField2->SetText("x");
  w->EditField2->SetText("x");
  w->CheckBoxOption(1).SetValue(true);
  EXPECT_EQ(w->seen,
            (std::vector<std::string>{"ScriptCheckBox1_Action 1", "EditField2_TextChange x",
                                      "CheckBoxOption_Action 1"}));
  w->Close();
}

TEST(WindowTest, CellActionFollowsOnlyEdits) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  pf::ListBox& l = *w->ListBox1;
  l.SetColumnWidths("50%,50%");
  l.AddRow(std::vector<std::string>{"a", "1"});
  l.AddRow(std::vector<std::string>{"b", "2"});
  std::vector<std::pair<int, int>> actions;
  l.CellAction = [&](int row, int column) { actions.emplace_back(row, column); };
  l.SetColumnEditable(1, true);  // rows that exist become editable silently
  l.SetCell(1, 1, "3");
  l.EditCell(1, 0);  // a column not editable yet
  EXPECT_TRUE(actions.empty());
  auto* editor = l.Widget()->findChild<QLineEdit*>();
  if (!editor) {
    w->Close();
    FAIL() << "no cell editor";
  }
  editor->selectAll();
  QTest::keyClicks(editor, "c");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(test::RunUntil([&] { return l.Cell(1, 0) == "c"; }, 30000));  // a queued commit
  EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 0}}));
  // The Return the editor leaves climbs through the viewport: one KeyDown all the same.
  EXPECT_EQ(std::count(w->seen.begin(), w->seen.end(), "ListBox1_KeyDown 13"), 1);
  l.SetColumnEditable(0, false);
  EXPECT_EQ(actions.size(), 1u);
  w->Close();
}

// Rows removed in one pass keep the others in order; a selection of all rows is one range.
TEST(WindowTest, ListBoxRemovesSelectedRowsAtOnce) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  pf::ListBox& l = *w->ListBox1;
  l.SetColumnCount(2);
  l.SetSelectionType(1);
  for (int r = 0; r < 6; ++r) l.AddRow(std::vector<std::string>{"u" + std::to_string(r), "k"});
  l.SetSelected(1, true);
  l.SetSelected(4, true);
  l.SetSelected(3, true);
  EXPECT_EQ(l.SelectedRows(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(l.SelCount(), 3);
  l.RemoveRows(l.SelectedRows());
  std::vector<std::string> left;
  for (int r = 0; r < l.ListCount(); ++r) left.push_back(l.Cell(r, 0));
  EXPECT_EQ(left, (std::vector<std::string>{"u0", "u2", "u5"}));
  EXPECT_EQ(l.Cell(1, 1), "k");
  EXPECT_EQ(l.SelCount(), 0);
  EXPECT_THROW(l.RemoveRows({3}), pf::OutOfBoundsException);
  // The columns keep their widths through a removal of many rows and through an emptying.
  l.SetColumnWidths("70%,0");
  auto* view = static_cast<QTreeView*>(l.Widget());
  const int width = view->columnWidth(0);
  EXPECT_GT(width, 0);
  l.RemoveRows({0, 1});
  EXPECT_EQ(view->columnWidth(0), width);
  EXPECT_TRUE(view->isColumnHidden(1));
  l.DeleteAllRows();
  EXPECT_EQ(view->columnWidth(0), width);
  EXPECT_TRUE(view->isColumnHidden(1));
  for (int r = 0; r < 3; ++r) l.AddRow(std::vector<std::string>{"u" + std::to_string(r), "k"});
  int changes = 0;
  l.Change = [&] { ++changes; };
  l.SelectAll();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(l.SelCount(), 3);
  EXPECT_EQ(l.ListIndex(), 0);
  EXPECT_TRUE(l.Selected(2));
  w->Close();
}

// Rows removed around a selection (run by run, or as many runs at once) and rows moved: the
// selection and the current row stay with their rows, the columns keep their widths.
TEST(WindowTest, ListBoxRemovalsAndMovesKeepTheSelection) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  pf::ListBox& l = *w->ListBox1;
  l.SetColumnCount(2);
  l.SetSelectionType(1);
  l.SetColumnWidths("70%,0");
  for (int r = 0; r < 80; ++r)
    l.AddRow(std::vector<std::string>{"r" + std::to_string(r), "k" + std::to_string(r)});
  auto* view = static_cast<QTreeView*>(l.Widget());
  auto texts = [&](const std::vector<int>& rows) {
    std::vector<std::string> out;
    for (int r : rows) out.push_back(l.Cell(r, 0) + l.Cell(r, 1));
    return out;
  };
  auto current = [&] { return l.Cell(view->currentIndex().row(), 0); };
  l.SetListIndex(21);
  l.SetSelected(5, true);
  l.SetSelected(20, true);
  const std::vector<std::string> selected{"r5k5", "r20k20", "r21k21"};
  int changes = 0;
  l.Change = [&] { ++changes; };

  l.RemoveRows({0, 1, 2, 10});
  EXPECT_EQ(texts(l.SelectedRows()), selected);
  EXPECT_EQ(current(), "r21");
  const int width = view->columnWidth(0);  // with the scroll bar that the rows need
  std::vector<int> many;  // every other row but the selected ones: more runs than one by one
  for (int r = 0; r < l.ListCount(); r += 2)
    if (!l.Selected(r)) many.push_back(r);
  ASSERT_GT(many.size(), 20u);
  l.RemoveRows(many);
  EXPECT_EQ(l.ListCount(), 76 - static_cast<int>(many.size()));
  EXPECT_EQ(texts(l.SelectedRows()), selected);
  EXPECT_EQ(current(), "r21");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(view->columnWidth(0), width);
  EXPECT_TRUE(view->isColumnHidden(1));

  // Moved to the top and to the end, in their order, still selected and current.
  const std::vector<int> rows = l.SelectedRows();
  l.MoveRows(rows, 0);
  EXPECT_EQ(texts({0, 1, 2}), selected);
  EXPECT_EQ(texts(l.SelectedRows()), selected);
  EXPECT_EQ(current(), "r21");
  l.MoveRows({0, 1, 2}, l.ListCount());
  const int n = l.ListCount();
  EXPECT_EQ(texts({n - 3, n - 2, n - 1}), selected);
  EXPECT_EQ(texts(l.SelectedRows()), selected);
  l.MoveRows({n - 3, n - 2, n - 1}, n - 3);  // in place already
  EXPECT_EQ(texts({n - 3, n - 2, n - 1}), selected);
  EXPECT_THROW(l.MoveRows({0}, n + 1), pf::OutOfBoundsException);

  // The current row removed with many runs: its place goes to the next row that stays.
  l.MoveRows({n - 3, n - 2, n - 1}, 0);
  ASSERT_EQ(current(), l.Cell(2, 0));
  many = {2};
  for (int r = 3; r < n; r += 2) many.push_back(r);
  const std::string next = l.Cell(4, 0);
  l.RemoveRows(many);
  EXPECT_EQ(texts(l.SelectedRows()), (std::vector<std::string>{"r5k5", "r20k20"}));
  EXPECT_EQ(current(), next);
  EXPECT_EQ(changes, 3);

  // All rows selected, in a list long enough for the selection to keep them as one range.
  l.DeleteAllRows();
  for (int r = 0; r < 600; ++r) l.AddRow(std::vector<std::string>{"r", "k"});
  l.SelectAll();
  many.clear();
  for (int r = 0; r < 600; r += 2) many.push_back(r);
  l.RemoveRows(many);
  EXPECT_EQ(l.SelCount(), 300);
  w->Close();
}

// A row moved inside the list as its view moves it (its data to the drop row, then the
// source row removed) keeps all its cells and raises no CellAction.
TEST(WindowTest, ListBoxRowMovedByTheViewKeepsItsCells) {
  auto w = pf::NewWindow<ExampleWindow>();
  pf::ListBox& l = *w->ListBox1;
  l.SetColumnCount(2);
  l.SetEnableDragReorder(true);
  for (const char* t : {"a", "b", "c"}) l.AddRow(std::vector<std::string>{t, std::string(t) + "1"});
  int actions = 0;
  l.CellAction = [&](int, int) { ++actions; };
  QAbstractItemModel* m = static_cast<QAbstractItemView*>(l.Widget())->model();
  std::unique_ptr<QMimeData> data(m->mimeData({m->index(0, 0), m->index(0, 1)}));
  ASSERT_TRUE(data);
  ASSERT_TRUE(m->dropMimeData(data.get(), Qt::MoveAction, 3, 0, {}));
  ASSERT_TRUE(m->removeRows(0, 1));
  std::vector<std::string> rows;
  for (int r = 0; r < l.ListCount(); ++r) rows.push_back(l.Cell(r, 0) + l.Cell(r, 1));
  EXPECT_EQ(rows, (std::vector<std::string>{"bb1", "cc1", "aa1"}));
  EXPECT_EQ(actions, 0);
  w->Close();
}

// The keys that end a cell edit stop there: a dialog's buttons stay unpressed.
TEST(WindowTest, KeysThatEndACellEditPressNoButton) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  if (!QTest::qWaitForWindowActive(w->TopWidget())) {  // so that the editor takes the focus
    w->Close();
    FAIL() << "window not active";
  }
  pf::ListBox& l = *w->ListBox1;
  l.SetColumnWidths("50%,50%");
  l.AddRow(std::vector<std::string>{"a", "1"});
  int actions = 0;
  l.CellAction = [&](int, int) { ++actions; };
  w->PushButton1->SetCancel(true);  // so that Escape would press it too
  auto presses = [&] { return std::count(w->seen.begin(), w->seen.end(), "PushButton1_Action"); };
  struct Case {
    Qt::Key key;
    const char* typed;
    const char* cell;
    int actions;
  } cases[] = {{Qt::Key_Return, "b", "b", 1},
               {Qt::Key_Enter, "c", "c", 2},
               {Qt::Key_Escape, "x", "c", 2}};  // Escape reverts
  for (const Case& c : cases) {
    l.EditCell(0, 0);
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor || !l.Widget()->isAncestorOf(editor)) {
      w->Close();
      FAIL() << "no cell editor for key " << c.key;
    }
    editor->selectAll();
    QTest::keyClicks(editor, c.typed);
    w->seen.clear();
    QTest::keyClick(editor, c.key);
    EXPECT_TRUE(test::RunUntil([&] { return !editor; }, 2000)) << c.key;  // closed and gone
    EXPECT_EQ(l.Cell(0, 0), c.cell) << c.key;
    EXPECT_EQ(actions, c.actions) << c.key;
    EXPECT_EQ(presses(), 0) << c.key;
  }
  // Outside an edit the list and a field leave these keys to the buttons.
  w->seen.clear();
  QTest::keyClick(l.Widget(), Qt::Key_Return);
  QTest::keyClick(w->EditField2->Widget(), Qt::Key_Return);
  QTest::keyClick(w->EditField2->Widget(), Qt::Key_Escape);
  EXPECT_EQ(presses(), 3);
  w->Close();
}

// Return is a line break in a text area that takes typing; a read-only one leaves it alone.
TEST(WindowTest, TextAreaKeepsTheReturnItTypes) {
  struct Dialog : pf::Window {
    PF_CONTROL(pf::TextArea, Notes);
    PF_CONTROL(pf::PushButton, OK);
    int pressed = 0;

   protected:
    void CreateControls() override {
      add<pf::TextArea>("Notes", {10, 10, 280, 80});
      add<pf::PushButton>("OK", {210, 100, 80, 24}).caption("OK").defaultButton();
    }
  };
  auto w = pf::NewWindow<Dialog>();
  w->OK->Action = [&] { ++w->pressed; };
  w->Show();
  QWidget* area = w->Notes->Widget();
  area->setFocus();
  QTest::keyClicks(area, "a");
  QTest::keyClick(area, Qt::Key_Return);
  QTest::keyClicks(area, "b");
  EXPECT_EQ(w->Notes->Text(), "a\rb");
  EXPECT_EQ(w->pressed, 0);
  w->Notes->SetReadOnly(true);
  QTest::keyClick(area, Qt::Key_Return);
  EXPECT_EQ(w->pressed, 1);
  w->Close();
}

TEST(WindowTest, PopupRowsComeAndGoSilently) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->seen.clear();
  pf::PopupMenu& p = *w->PopupMenu1;
  p.AddRow("one");
  p.AddRow("two");
  EXPECT_EQ(p.ListIndex(), -1);
  EXPECT_EQ(p.Text(), "");
  EXPECT_TRUE(w->seen.empty());
  p.SetListIndex(1);
  p.SetListIndex(1);
  EXPECT_EQ(w->seen, std::vector<std::string>{"PopupMenu1_Change 1"});
  p.DeleteAllRows();
  EXPECT_EQ(p.ListIndex(), -1);
  p.AddRow("again");
  EXPECT_EQ(p.ListIndex(), -1);
  EXPECT_EQ(w->seen.size(), 1u);
  EXPECT_THROW(p.SetListIndex(5), pf::OutOfBoundsException);
  w->Close();
}

TEST(WindowTest, RadioButtonsAreExclusivePerContainer) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->SegmentedControl1->SetValue(1);
  w->Show();
  const QPoint onIndicator(6, 10);
  QTest::mouseClick(w->RadioButton2->Widget(), Qt::LeftButton, {}, onIndicator);
  EXPECT_TRUE(w->RadioButton2->Value());
  EXPECT_FALSE(w->RadioButton1->Value());
  QTest::mouseClick(w->RadioButton2->Widget(), Qt::LeftButton, {}, onIndicator);  // stays
  EXPECT_TRUE(w->RadioButton2->Value());
  w->Close();
}

TEST(WindowTest, ClosedWindowKeepsItsObjectButLosesItsControls) {
  pf::Ref<ExampleWindow> w = pf::NewWindow<ExampleWindow>();
  const int before = pf::Window::Count();
  // The handler closes the window that raised the event.
  w->PushButton1->Action = [&] { w->Close(); };
  w->PushButton1->Push();
  EXPECT_FALSE(w->ListBox1.Exists());
  EXPECT_THROW(w->ListBox1->AddRow("x"), pf::NilObjectException);
  EXPECT_EQ(pf::Window::Count(), before - 1);
  test::RunFor(20);
  EXPECT_FALSE(w->IsOpen());
}

TEST(WindowTest, WindowListPutsFloatingWindowsFirst) {
  struct Floating : pf::Window {
    void Layout() override { ApplyFrame({.title = "drop", .kind = pf::FrameKind::GlobalFloating}); }
  };
  auto a = pf::NewWindow<ExampleWindow>();
  auto f = pf::NewWindow<Floating>();
  auto b = pf::NewWindow<ExampleWindow>();
  ASSERT_EQ(pf::Window::Count(), 3);
  EXPECT_EQ(pf::Window::At(0).get(), f.get());
  EXPECT_EQ(pf::Window::At(1).get(), b.get());
  EXPECT_EQ(pf::Window::Front().get(), b.get());
  a->Show();
  EXPECT_EQ(pf::Window::At(1).get(), a.get());
  EXPECT_TRUE(pf::Window::At(3).IsNil());
  for (auto& w : pf::Window::List()) w->Close();
  EXPECT_EQ(pf::Window::Count(), 0);
}

TEST(WindowTest, ListBoxColumnWidthSpecs) {
  struct Case {
    const char* spec;
    int columns;
    std::vector<int> widths;
  } cases[] = {{"100%,0", 2, {400, 0}},
               {"*,0,0,0,0", 5, {400, 0, 0, 0, 0}},
               {"100,*,25%,80,80,10%", 6, {100, 0, 100, 80, 80, 40}},
               {"100,*,*", 3, {100, 150, 150}},
               {"", 2, {200, 200}}};
  for (const Case& c : cases)
    EXPECT_EQ(pf::ListBox::ResolveWidths(c.spec, c.columns, 400), c.widths) << c.spec;
  // A "*" column keeps its least width where the others take all, and only there.
  const std::vector<int> least = {0, 60, 0, 0, 0, 0};
  EXPECT_EQ(pf::ListBox::ResolveWidths("100,*,35%,80,80,10%", 6, 450, least),
            (std::vector<int>{100, 60, 157, 80, 80, 45}));
  EXPECT_EQ(pf::ListBox::ResolveWidths("100,*,10%,80,80,10%", 6, 450, least),
            (std::vector<int>{100, 100, 45, 80, 80, 45}));
  EXPECT_EQ(pf::ListBox::ResolveWidths("100,*,*", 3, 100, {0, 60, 60}),
            (std::vector<int>{100, 60, 60}));
}

// The example window with its window events written down as they come.
class EventWindow : public ExampleWindow {
 protected:
  void Event_Activate() override { seen.push_back("Activate"); }
  void Event_Deactivate() override { seen.push_back("Deactivate"); }
  void Event_Moved() override { seen.push_back("Moved"); }
  void Event_Resized() override { seen.push_back("Resized"); }
};

TEST(WindowTest, ActivateAndMovedFollowTheWindowNotItsBuilding) {
  auto a = pf::NewWindow<EventWindow>();
  if (!QTest::qWaitForWindowActive(a->TopWidget())) {
    a->Close();
    FAIL() << "window not active";
  }
  test::RunFor(20);
  // Placing the frame while it is built is no move: Open comes first, then Activate.
  EXPECT_EQ(a->seen, (std::vector<std::string>{"Open", "Activate"}));
  auto b = pf::NewWindow<EventWindow>();
  ASSERT_TRUE(QTest::qWaitForWindowActive(b->TopWidget()));
  EXPECT_EQ(a->seen.back(), "Deactivate");
  EXPECT_EQ(pf::Window::Front().get(), b.get());
  a->seen.clear();
  a->Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(a->TopWidget()));
  EXPECT_EQ(a->seen, std::vector<std::string>{"Activate"});
  EXPECT_EQ(pf::Window::Front().get(), a.get());
  // A move from code raises Moved once; a resize alone moves nothing.
  a->seen.clear();
  a->SetLeft(a->Left() + 15);
  a->SetWidth(a->Width() + 10);
  test::RunFor(20);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"Moved", "Resized"}));
  a->Close();
  b->Close();
}

class Sheet : public pf::Window {
 public:
  PF_CONTROL(pf::PushButton, OK);
  int pressed = 0;

 protected:
  void Layout() override {
    ApplyFrame({.title = "sheet", .width = 200, .height = 80, .kind = pf::FrameKind::Sheet});
  }
  void CreateControls() override {
    add<pf::PushButton>("OK", {110, 50, 80, 22})
        .caption("OK")
        .on(&pf::PushButton::Action, [this](pf::PushButton&) { ++pressed; });
  }
};

// A click that comes from the window system, where modal windows block the others.
void Click(QWidget* w) {
  QWidget* top = w->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, w->rect().center()));
}

// A sheet is shown over its owner and the call returns while it stays open: the owner
// takes no input, other windows do.
TEST(WindowTest, SheetBlocksOnlyItsOwnerAndReturnsAtOnce) {
  auto owner = pf::NewWindow<ExampleWindow>();
  auto other = pf::NewWindow<ExampleWindow>();
  owner->Show();
  auto sheet = pf::NewWindow<Sheet>();
  sheet->Hide();  // as the openers do: made visible, hidden, shown within
  bool stuck = false;
  QTimer guard;  // ends a ShowWithin that would wait for the sheet
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { stuck = true, sheet->Close(); });
  guard.start(3000);
  sheet->ShowWithin(*owner);
  guard.stop();
  ASSERT_FALSE(stuck);
  QWidget* top = sheet->TopWidget();
  EXPECT_TRUE(sheet->Visible());
  EXPECT_TRUE(top->isWindow());
  EXPECT_EQ(top->windowModality(), Qt::WindowModal);
  EXPECT_EQ(top->parentWidget(), owner->TopWidget());
  const QRect og = owner->TopWidget()->geometry(), sg = top->geometry();
  EXPECT_LE(std::abs(sg.center().x() - og.center().x()), 1);
  EXPECT_LE(std::abs(sg.top() - og.top()), 30);  // hangs from the owner's top edge
  auto presses = [](ExampleWindow& w) {
    return std::count(w.seen.begin(), w.seen.end(), "PushButton1_Action");
  };
  Click(owner->PushButton1->Widget());
  Click(other->PushButton1->Widget());
  Click(sheet->OK->Widget());
  EXPECT_EQ(presses(*owner), 0);
  EXPECT_EQ(presses(*other), 1);
  EXPECT_EQ(sheet->pressed, 1);
  sheet->Close();
  Click(owner->PushButton1->Widget());
  EXPECT_EQ(presses(*owner), 1);
  // An owner closed from code takes its open sheet along.
  auto second = pf::NewWindow<Sheet>();
  second->ShowWithin(*owner);
  owner->Close();
  EXPECT_FALSE(second->IsOpen());
  EXPECT_EQ(pf::Window::Count(), 1);
  owner = nullptr;
  test::RunFor(20);  // the owner's objects are released
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(second->Width(), 200);
  other->Close();
}

// A small window of the rarer controls.
class PanelWindow : public pf::Window {
 public:
  PF_CONTROL(pf::TabPanel, Tabs);
  PF_CONTROL(pf::TextField, OnFirst);
  PF_CONTROL(pf::CheckBox, OnSecond);
  PF_CONTROL(pf::ProgressBar, Bar);
  PF_CONTROL(pf::Label, Text1);
  std::vector<std::string> seen;

 protected:
  void Layout() override { ApplyFrame({.title = "panel", .width = 300, .height = 220}); }
  void CreateControls() override {
    add<pf::TabPanel>("Tabs", {0, 0, 300, 150})
        .items({"One", "Two", "Three"})
        .on(&pf::TabPanel::Change, [this](pf::TabPanel& t) {
          // The pages have changed over when Change runs.
          seen.push_back("Change " + std::to_string(t.Value()) +
                         (OnSecond->Widget()->isHidden() ? " second hidden" : " second shown"));
        });
    add<pf::TextField>("OnFirst", {10, 40, 200, 22}).page("Tabs", 1);
    add<pf::CheckBox>("OnSecond", {10, 40, 200, 20}).page("Tabs", 2).caption("on two");
    add<pf::ProgressBar>("Bar", {10, 160, 280, 12});
    add<pf::Label>("Text1", {10, 180, 280, 36}).multiline();
  }
};

TEST(WindowTest, TabPanelChangesOncePerRealChangeAndShowsOnePage) {
  auto w = pf::NewWindow<PanelWindow>();
  w->Show();
  pf::TabPanel& t = *w->Tabs;
  EXPECT_EQ(t.Value(), 0);
  EXPECT_TRUE(w->seen.empty());  // adding the tabs is no change
  EXPECT_FALSE(w->OnFirst->Widget()->isHidden());
  EXPECT_TRUE(w->OnSecond->Widget()->isHidden());
  t.SetValue(1);
  t.SetValue(1);
  EXPECT_EQ(w->seen, std::vector<std::string>{"Change 1 second shown"});
  EXPECT_TRUE(w->OnFirst->Widget()->isHidden());
  auto* bar = w->Tabs->Widget()->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
  EXPECT_EQ(t.Value(), 2);
  EXPECT_EQ(w->seen.back(), "Change 2 second hidden");
  EXPECT_EQ(w->seen.size(), 2u);
  EXPECT_TRUE(w->OnFirst->Widget()->isHidden());
  EXPECT_THROW(t.SetValue(3), pf::OutOfBoundsException);
  EXPECT_EQ(t.Value(), 2);
  t.SetValue(0);
  w->Tabs->SetVisible(false);  // a hidden panel hides its pages' controls
  EXPECT_TRUE(w->OnFirst->Widget()->isHidden());
  w->Close();
}

TEST(WindowTest, ProgressBarWithMaximumZeroIsBusy) {
  auto w = pf::NewWindow<PanelWindow>();
  pf::ProgressBar& b = *w->Bar;
  auto* q = static_cast<QProgressBar*>(b.Widget());
  enum Set { Value, Maximum };
  struct Step {
    Set set;
    int to;
    bool busy;
    int shown;  // the bar's value when not busy
  } steps[] = {
      {Value, 40, false, 40},   {Maximum, 0, true, 0},      // busy from a bar half done
      {Value, 70, true, 0},     {Maximum, 100, false, 70},  // a Value set while busy is kept
      {Maximum, 50, false, 50}, {Value, 0, false, 0},       // clamped to the new maximum
  };
  for (const Step& s : steps) {
    if (s.set == Value)
      b.SetValue(s.to);
    else
      b.SetMaximum(s.to);
    const bool busy = q->minimum() == 0 && q->maximum() == 0;
    EXPECT_EQ(busy, s.busy) << s.set << " " << s.to;
    if (!s.busy) {
      EXPECT_EQ(q->value(), s.shown) << s.set << " " << s.to;
    }
  }
  w->Close();
}

// What a tooltip shows: Qt reads it as rich text when it looks like markup.
std::string ShownTip(const QWidget* w) {
  const QString tip = w->toolTip();
  if (!Qt::mightBeRichText(tip)) return tip.toStdString();
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText().toStdString();
}

TEST(WindowTest, OutsideTextShowsAsPlainText) {
  auto w = pf::NewWindow<PanelWindow>();
  struct Case {
    const char* given;
    const char* shown;
  } cases[] = {
      {"<b>bold</b> & <a href=x>link</a>", "<b>bold</b> & <a href=x>link</a>"},
      {"ダウンロード順番待ち\rアイテムリスト", "ダウンロード順番待ち\nアイテムリスト"},
      {"a\r\nb\nc", "a\nb\nc"},
      {"&lt;kept&gt;", "&lt;kept&gt;"},
      {"two  spaces", "two  spaces"},
  };
  for (const Case& c : cases) {
    w->OnFirst->SetHelpTag(c.given);
    EXPECT_EQ(ShownTip(w->OnFirst->Widget()), c.shown) << c.given;
    w->Text1->SetText(c.given);
    auto* label = static_cast<QLabel*>(w->Text1->Widget());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), c.shown) << c.given;
    EXPECT_EQ(w->Text1->Text(), c.given);
  }
  w->OnFirst->SetHelpTag("");
  EXPECT_TRUE(w->OnFirst->Widget()->toolTip().isEmpty());
  w->Close();
}

// LimitText stops typing and pasting, never text set from code; no line end gets in.
TEST(WindowTest, TextFieldLimitsTypingOnlyAndDropsLineEnds) {
  auto w = pf::NewWindow<ExampleWindow>();
  w->Show();
  pf::TextField& f = *w->EditField2;
  QWidget* edit = f.Widget();
  edit->setFocus();
  f.SetLimitText(5);
  w->seen.clear();
  f.SetText("abc\r\ndefg\r");
  f.SetText("abcdefg\n");  // the same text once the line ends are gone
  EXPECT_EQ(f.Text(), "abcdefg");
  EXPECT_EQ(w->seen, std::vector<std::string>{"EditField2_TextChange abcdefg"});
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClicks(edit, "x");  // over the limit: refused
  EXPECT_EQ(f.Text(), "abcdefg");
  QTest::keyClick(edit, Qt::Key_Backspace);  // shortening is fine, even above the limit
  EXPECT_EQ(f.Text(), "abcdef");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(f.Text(), "abcd");
  QTest::keyClicks(edit, "xyz");
  EXPECT_EQ(f.Text(), "abcdx");
  f.SetText("ab");
  QApplication::clipboard()->setText("1\r\n2");
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(f.Text(), "ab12");
  QApplication::clipboard()->setText("3456");
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_LE(f.Text().size(), 5u);
  // Long texts from code are kept whole.
  const std::string longText(40000, 'u');
  f.SetText(longText);
  EXPECT_EQ(f.Text().size(), longText.size());
  f.SetLimitText(0);
  f.SetText("");
  QTest::keyClicks(edit, "no limit at all");
  EXPECT_EQ(f.Text(), "no limit at all");
  w->Close();
}

// A place off the screen (stored on a larger one) is moved in as far as the window needs to
// be whole; a place that fits holds; a window the code moves after its show is checked on the
// next turn; a window placed beside the front one keeps clear of it.
TEST(WindowTest, WindowsOpenWholeOnTheirScreen) {
  struct Plain : pf::Window {
    void Layout() override {
      ApplyFrame({.title = "plain", .width = 300, .height = 200, .visible = false});
    }
  };
  struct Beside : pf::Window {
    void Layout() override {
      ApplyFrame({.title = "beside",
                  .width = 200,
                  .height = 120,
                  .placement = pf::Placement::Beside,
                  .visible = false});
    }
  };
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  const auto frame = [](const pf::Ref<pf::Window>& w) { return w->TopWidget()->frameGeometry(); };
  struct Case {
    const char* what;
    int left, top;
    bool moves;
  } cases[] = {
      {"past the right and the bottom", area.right() - 100, area.bottom() - 50, true},
      {"off to the right altogether", area.right() + 900, area.top() + 30, true},
      {"above and left of it", area.left() - 2000, area.top() - 700, true},
      {"inside it", area.left() + 20, area.top() + 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pf::Ref<pf::Window> w = pf::NewWindow<Plain>();
    w->SetLeft(c.left);
    w->SetTop(c.top);
    const QPoint stored = frame(w).topLeft();
    w->Show();
    EXPECT_TRUE(test::RunUntil([&] { return area.contains(frame(w)); }, 30000))
        << frame(w).x() << "," << frame(w).y() << " in " << area.width() << "x" << area.height();
    if (!c.moves) {
      EXPECT_EQ(frame(w).topLeft(), stored);
    }
    w->Close();
  }
  pf::Ref<pf::Window> front = pf::NewWindow<Plain>();
  front->SetLeft(area.left() + 10);
  front->SetTop(area.top() + 10);
  front->Show();
  front->SetLeft(area.right() - 10);  // moved by the code while shown
  ASSERT_TRUE(test::RunUntil([&] { return area.contains(frame(front)); }));
  front->SetLeft(area.left() + 10);
  test::RunFor(20);
  pf::Ref<pf::Window> beside = pf::NewWindow<Beside>();
  beside->Show();
  EXPECT_FALSE(frame(beside).intersects(frame(front)));
  EXPECT_TRUE(area.contains(frame(beside)));
  // A place set before the show holds.
  pf::Ref<pf::Window> placed = pf::NewWindow<Beside>();
  placed->SetLeft(area.left() + 15);
  placed->SetTop(area.top() + 25);
  const QPoint set = frame(placed).topLeft();
  placed->Show();
  EXPECT_EQ(frame(placed).topLeft(), set);
  for (auto& w : {front, beside, placed}) w->Close();
}

}  // namespace
