// The list page and the cookie page: keys, drops and drags, contextual menus, the entry
// field, and the cookie jar's buttons.
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/S_Menu.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "platform/core/MemoryTrim.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/MenuItem.h"
#include "support/RunUntil.h"

namespace {

class PageWindow : public DownloadWindow {
 public:
  using DownloadWindow::BevelButton3_Action;
  using DownloadWindow::CookieListBox_ConstructContextualMenu;
  using DownloadWindow::CookieListBox_ContextualMenuAction;
  using DownloadWindow::CookieListBox_DropObject;
  using DownloadWindow::CookieListBox_KeyDown;
  using DownloadWindow::CookiePushButton2_Action;
  using DownloadWindow::CookiePushButton4_Action;
  using DownloadWindow::EditField2_KeyDown;
  using DownloadWindow::ListBox1_ConstructContextualMenu;
  using DownloadWindow::ListBox1_ContextualMenuAction;
  using DownloadWindow::ListBox1_DropObject;
  using DownloadWindow::ListBox1_KeyDown;
  using DownloadWindow::p_DragCheck;
};

class ListPages : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    w_ = pf::NewWindow<PageWindow>();
    pf::SetClipboardText("");
  }
  std::vector<std::string> Urls() const {
    std::vector<std::string> rows;
    for (int r = 0; r < w_->ListBox1->ListCount(); ++r) rows.push_back(w_->ListBox1->Cell(r, 0));
    return rows;
  }
  static std::vector<std::string> Rows(pf::MenuItem& menu) {
    std::vector<std::string> rows;
    for (int i = 0; i < menu.Count(); ++i) rows.push_back(menu.Item(i).Text());
    return rows;
  }
  void Fill(int n) {
    std::string text = "http://h/current\r";
    for (int i = 0; i < n; ++i) text += "http://h/" + std::to_string(i) + "\r";
    w_->MP_ReadDownloadList(text, "", false);
  }
  pf::Ref<PageWindow> w_;
};

TEST_F(ListPages, BackspaceRemovesTheSelectedRowsAndTheirRecords) {
  Fill(5);
  for (int r : {0, 1, 3}) w_->ListBox1->SetSelected(r, true);
  const std::string removedKey = w_->ListBox1->Cell(1, 1);
  EXPECT_TRUE(w_->ListBox1_KeyDown(*w_->ListBox1, "\b"));
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://h/2", "http://h/4"}));
  EXPECT_FALSE(w_->p_ListInfo->HasKey(ItemStore::Key(removedKey, 0)));
  EXPECT_EQ(w_->EditField1->Text(), "http://h/current");
  EXPECT_TRUE(w_->ListBox1_KeyDown(*w_->ListBox1, "\b"));  // nothing selected: still consumed
  EXPECT_EQ(w_->ListBox1->ListCount(), 2);
  EXPECT_FALSE(w_->ListBox1_KeyDown(*w_->ListBox1, "a"));
  EXPECT_EQ(w_->ListBox1->SelCount(), 0);
  {
    pf::KeyboardOverride command(false, false, true);
    EXPECT_FALSE(w_->ListBox1_KeyDown(*w_->ListBox1, "A"));
  }
  EXPECT_EQ(w_->ListBox1->SelCount(), 2);
}

// Rows removed with Backspace as a user selects them (clicks, Shift and Ctrl keys): the user
// goes on from the row that took the removed ones' place, selected, and the view stays where
// it was.
TEST_F(ListPages, RemovalKeepsTheCurrentRowAndTheView) {
  w_->DisclosureTriangle1->SetValue(true);
  w_->Show();
  Fill(0);  // the current item: every URL after it is a row
  SelListBox& list = *w_->ListBox1;
  auto* view = static_cast<QAbstractItemView*>(list.Widget());
  auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(view, k, m);
  };
  auto click = [&](int row, Qt::KeyboardModifiers m = Qt::NoModifier) {
    const QRect r = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, m, r.center());
  };
  auto rowsFrom = [&](int row) {
    // Ctrl+Down moves the current row alone, Ctrl+Space adds it to the selection.
    return [&, row](int step, int count) {
      click(row);
      for (int i = 1; i < count; ++i) {
        for (int s = 0; s < step; ++s) key(Qt::Key_Down, Qt::ControlModifier);
        key(Qt::Key_Space, Qt::ControlModifier);
      }
    };
  };
  struct Case {
    const char* name;
    int top;  // the first row shown; past the end for the last rows
    std::function<void()> select;
    std::string current;  // the current row's URL after the removal
    std::string down;     // the row selected by Down after it (Up from the last row)
  } cases[] = {
      {"a run by click and Shift+click", 0,
       [&] {
         click(6);
         click(8, Qt::ShiftModifier);
       },
       "http://h/9", "http://h/10"},
      {"a single row", 0, [&] { click(3); }, "http://h/4", "http://h/5"},
      {"three runs by Ctrl keys", 0, [&] { rowsFrom(2)(3, 3); }, "http://h/9", "http://h/10"},
      {"twenty runs at once", 0, [&] { rowsFrom(1)(2, 20); }, "http://h/40", "http://h/41"},
      {"a run far down", 150,
       [&] {
         click(152);
         key(Qt::Key_Down, Qt::ShiftModifier);
         key(Qt::Key_Down, Qt::ShiftModifier);
       },
       "http://h/155", "http://h/156"},
      {"the last rows", 1000,
       [&] {
         click(list.ListCount() - 1);
         key(Qt::Key_Up, Qt::ShiftModifier);
       },
       "http://h/297", "http://h/296"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.DeleteAllRows();
    std::string urls;
    for (int i = 0; i < 300; ++i) urls += "http://h/" + std::to_string(i) + "\r";
    w_->MP_ReadDownloadList(urls, "", false);
    list.SetScrollPosition(c.top);
    c.select();
    const int scroll = list.ScrollPosition();
    const int selected = list.SelCount();
    const int rows = list.ListCount();
    key(Qt::Key_Backspace);
    EXPECT_EQ(list.ListCount(), rows - selected);
    // The row that took their place is current and selected: the next key goes on there.
    ASSERT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.ListIndex(), view->currentIndex().row());
    EXPECT_EQ(list.Cell(view->currentIndex().row(), 0), c.current);
    // At the end the view can only follow the shorter list.
    const int shown = c.top < rows ? scroll : list.ScrollPosition();
    if (c.top < rows) {
      EXPECT_EQ(list.ScrollPosition(), scroll);
    }
    key(c.top < rows ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.Cell(list.ListIndex(), 0), c.down);
    EXPECT_EQ(list.ScrollPosition(), shown);
  }
}

TEST_F(ListPages, ContextualMenusFollowTheListAndTheClipboard) {
  pf::MenuItem empty;
  w_->ListBox1_ConstructContextualMenu(*w_->ListBox1, empty, 0, 0);
  EXPECT_TRUE(Rows(empty).empty());
  pf::SetClipboardText("http://h/pasted\rhttp://h/pasted2");
  pf::MenuItem pasteOnly;
  w_->ListBox1_ConstructContextualMenu(*w_->ListBox1, pasteOnly, 0, 0);
  EXPECT_EQ(Rows(pasteOnly),
            (std::vector<std::string>{S_Menu::Paste(), S_Menu::PasteURLTranslation()}));
  w_->ListBox1_ContextualMenuAction(*w_->ListBox1, pasteOnly.Item(0));
  EXPECT_EQ(w_->EditField1->Text(), "http://h/pasted");
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://h/pasted2"}));

  w_->ListBox1->SetSelected(0, true);
  pf::MenuItem full;
  w_->ListBox1_ConstructContextualMenu(*w_->ListBox1, full, 0, 0);
  EXPECT_EQ(Rows(full),
            (std::vector<std::string>{S_Menu::SelectItemInfo(), S_Menu::SelectionItemDelete(),
                                      S_Menu::DeleteAll(), "-", S_Menu::SelAll(), S_Menu::Paste(),
                                      S_Menu::PasteURLTranslation()}));
  EXPECT_EQ(w_->StaticText6->Text(), "2");
  w_->ListBox1_ContextualMenuAction(*w_->ListBox1, full.Item(2));  // Delete All
  EXPECT_TRUE(Urls().empty());
  EXPECT_EQ(w_->EditField1->Text(), "http://h/pasted");
  EXPECT_EQ(w_->StaticText6->Text(), "1");  // the current item is left

  Fill(2);
  w_->CookieListBox->AddRow(std::vector<std::string>{"u", "c"});
  pf::MenuItem cookies;
  w_->CookieListBox_ConstructContextualMenu(*w_->CookieListBox, cookies, 0, 0);
  EXPECT_EQ(Rows(cookies), (std::vector<std::string>{S_Menu::DeleteAll(), "-", S_Menu::SelAll()}));
  w_->CookieListBox_ContextualMenuAction(*w_->CookieListBox, cookies.Item(2));
  EXPECT_EQ(w_->CookieListBox->SelCount(), 1);
  EXPECT_TRUE(w_->CookieListBox_KeyDown(*w_->CookieListBox, "\b"));
  EXPECT_EQ(w_->CookieListBox->ListCount(), 0);
  EXPECT_EQ(w_->ListBox1->ListCount(), 3);  // the queue is untouched
}

TEST_F(ListPages, DropsAndDragsOfRows) {
  auto other = pf::NewWindow<PageWindow>();
  Fill(3);
  w_->ListBox1->SetSelected(0, true);
  w_->ListBox1->SetSelected(2, true);
  // The drag runs without a loop: it is dropped on the other window, then on our own lists.
  std::string dragged;
  auto previous = pf::DragItem::SetRunner([&](const pf::DragItem& item, QWidget*) {
    dragged = item.Text();
    pf::DragItem drop;
    drop.SetText(item.Text());
    other->ListBox1_DropObject(*other->ListBox1, drop, 0);
    EXPECT_TRUE(w_->p_DragCheck);
    w_->CookieListBox_DropObject(*w_->CookieListBox, drop, 0);
  });
  EXPECT_TRUE(w_->ListBox1->DragRowOut(0));
  EXPECT_EQ(dragged, "http://h/0\rhttp://h/2");
  EXPECT_EQ(other->EditField1->Text(), "http://h/0");
  EXPECT_EQ(other->ListBox1->ListCount(), 1);
  EXPECT_EQ(w_->ListBox1->ListCount(), 3);  // our own rows came back: nothing added

  // A drag that ends nowhere still clears the flag: the next real drop counts.
  pf::DragItem::SetRunner([](const pf::DragItem&, QWidget*) {});
  w_->ListBox1->DragRowOut(1);
  pf::DragItem::SetRunner(previous);
  EXPECT_FALSE(w_->p_DragCheck);
  pf::DragItem text;
  text.SetText("http://h/dropped");
  w_->CookieListBox_DropObject(*w_->CookieListBox, text, 0);
  EXPECT_EQ(w_->ListBox1->Cell(3, 0), "http://h/dropped");
}

TEST_F(ListPages, EntryFieldAndAddButton) {
  w_->EditField2->SetText("http://h/typed");
  EXPECT_TRUE(w_->EditField2_KeyDown(*w_->EditField2, "\r"));
  EXPECT_EQ(w_->EditField1->Text(), "http://h/typed");
  EXPECT_TRUE(w_->EditField2->Text().empty());
  EXPECT_FALSE(w_->EditField2_KeyDown(*w_->EditField2, "x"));
  w_->EditField2->SetText("http://h/button");
  w_->BevelButton3_Action(*w_->BevelButton3);
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://h/button"}));
  EXPECT_TRUE(w_->EditField2->Text().empty());
}

TEST_F(ListPages, CookiePageButtonsAndTheJar) {
  w_->MP_CookieAppend("http://h/a\x01s=1");
  EXPECT_EQ(w_->CookieListBox->ListCount(), 1);
  EXPECT_EQ(w_->CookieListBox->Cell(0, 1), "s=1");
  for (int i = 0; i < 24; ++i) w_->CookiePushButton2_Action(*w_->CookiePushButton2);
  EXPECT_EQ(w_->CookieListBox->Cell(24, 0), "New URL");
  EXPECT_EQ(w_->CookieListBox->Cell(24, 1), "New Cookie");
  w_->CookiePushButton3->Push();  // Save Cookie keeps 21
  EXPECT_EQ(w_->p_Cookie.size(), 21u);
  EXPECT_EQ(w_->p_Cookie[1], "New URL\x01New Cookie");
  EXPECT_EQ(w_->CookieListBox->ListCount(), 25);
  w_->CookieListBox->SetCell(0, 1, "edited");
  w_->CookiePushButton1->Push();  // Reload shows the jar again
  EXPECT_EQ(w_->CookieListBox->ListCount(), 21);
  EXPECT_EQ(w_->CookieListBox->Cell(0, 1), "s=1");

  w_->CookieListBox->SetSelected(0, true);
  w_->CookieListBox->SetSelected(5, true);
  w_->CookiePushButton4_Action(*w_->CookiePushButton4);
  EXPECT_EQ(w_->CookieListBox->ListCount(), 19);
  w_->CookiePushButton4_Action(*w_->CookiePushButton4);  // none selected: all go
  EXPECT_EQ(w_->CookieListBox->ListCount(), 0);
  EXPECT_EQ(w_->p_Cookie.size(), 21u);  // until saved
  w_->SetTitle("◆Downloader◆");
  w_->CookiePushButton3->Push();
  EXPECT_TRUE(w_->p_Cookie.empty());
  EXPECT_EQ(w_->Title(), "Downloader");

  w_->MP_CookieAppend("http://h/a\x01s=1");
  w_->SetTitle("◆Downloader◆");
  w_->MP_WindowCookieClear();
  EXPECT_TRUE(w_->p_Cookie.empty());
  EXPECT_EQ(w_->CookieListBox->ListCount(), 0);
  EXPECT_EQ(w_->Title(), "Downloader");
}

// Rows removed by the ten thousand give the memory they held back to the system, once, on the
// loop's next turn; a few rows removed do not.
TEST_F(ListPages, ManyRowsRemovedGiveTheirMemoryBack) {
  w_->Show();
  w_->DisclosureTriangle1->SetValue(true);
  Fill(12000);
  SelListBox& list = *w_->ListBox1;
  ASSERT_EQ(list.ListCount(), 12000);
  QWidget* rows = static_cast<QAbstractScrollArea*>(list.Widget())->viewport();
  const int before = pf::MemoryTrims();
  for (int r : {0, 1, 2}) list.SetSelected(r, true);
  list.SetFocus();
  ASSERT_TRUE(test::RunUntil([&] { return list.HasFocus(); }, 2000));
  QTest::keyClick(list.Widget(), Qt::Key_Backspace);
  EXPECT_EQ(list.ListCount(), 11997);
  QApplication::processEvents();
  EXPECT_EQ(pf::MemoryTrims(), before);
  responder_->Push(pf::DialogAnswer::Choose(S_Menu::DeleteAll()));
  QTest::mouseClick(rows, Qt::RightButton, {}, QPoint(20, 10));
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(pf::MemoryTrims(), before);  // not inside the user's command
  EXPECT_TRUE(test::RunUntil([&] { return pf::MemoryTrims() > before; }, 2000));
  QApplication::processEvents();
  EXPECT_EQ(pf::MemoryTrims(), before + 1);
}

}  // namespace
