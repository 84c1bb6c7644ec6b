#include <gtest/gtest.h>

#include "app/EditCMenu.h"
#include "app/Menu.h"
#include "app/allEditfield.h"
#include "app/myDeclares.h"
#include "app/win_window.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/Window.h"

namespace {

class EditWindow : public win_window {
 public:
  PF_CONTROL(allEditfield, EditField1);
  PF_CONTROL(EditCMenu, EditCMenu1);

 protected:
  void Layout() override { ApplyFrame({.title = "t", .width = 200, .height = 80}); }
  void CreateControls() override {
    add<allEditfield>("EditField1", {10, 10, 180, 22});
    add<EditCMenu>("EditCMenu1", {-100, 0, 10, 10});
  }
};

class SharedControls : public ::testing::Test {
 protected:
  void SetUp() override { w = pf::NewWindow<EditWindow>(); }
  void TearDown() override { w->Close(); }

  // The rows MG_EditMenu offers for the field as it is.
  std::vector<std::string> Rows() {
    pf::DialogResponder r;
    pf::NoteMouseDown(true);
    EXPECT_TRUE(myglobal::MG_EditMenu(*w->EditField1, *w->EditCMenu1));
    pf::NoteMouseDown(false);
    std::vector<std::string> rows;
    for (int i = 0; i < w->EditCMenu1->ListCount(); ++i) rows.push_back(w->EditCMenu1->List(i));
    return rows;
  }

  pf::Ref<EditWindow> w;
};

TEST_F(SharedControls, EditMenuOffersWhatFitsTheField) {
  using Rows_ = std::vector<std::string>;
  allEditfield& f = *w->EditField1;
  f.SetText("hello");
  f.SetSelStart(1);
  f.SetSelLength(2);
  f.SetReadOnly(true);
  EXPECT_EQ(Rows(), (Rows_{"Copy", "-", "Select All"}));
  f.SetReadOnly(false);
  f.SetSelLength(0);
  pf::SetClipboardText("clip");
  EXPECT_EQ(Rows(), (Rows_{"Paste", "-", "Select All"}));
  pf::SetClipboardText("");
  EXPECT_EQ(Rows(), (Rows_{"Select All"}));
  f.SetSelLength(3);
  EXPECT_EQ(Rows(), (Rows_{"Cut", "Copy", "Delete", "-", "Select All"}));
  f.SetText("");
  f.SetReadOnly(true);
  EXPECT_TRUE(Rows().empty());
  // A plain click is not handled.
  pf::NoteMouseDown(false);
  EXPECT_FALSE(myglobal::MG_EditMenu(f, *w->EditCMenu1));
}

TEST_F(SharedControls, EditCommandsActOnTheField) {
  allEditfield& f = *w->EditField1;
  EditCMenu& m = *w->EditCMenu1;
  m.CMEditfield = &f;
  f.SetText("abcdef");
  f.SetSelStart(0);
  f.SetSelLength(0);
  m.Event_Action("Copy");  // nothing selected: the whole text
  EXPECT_EQ(pf::ClipboardText(), "abcdef");
  f.SetSelStart(1);
  f.SetSelLength(2);
  m.Event_Action("Cut");
  EXPECT_EQ(f.Text(), "adef");
  EXPECT_EQ(pf::ClipboardText(), "bc");
  f.SetSelStart(1);
  f.SetSelLength(0);
  m.Event_Action("Paste");
  EXPECT_EQ(f.Text(), "abcdef");
  EXPECT_EQ(f.SelStart(), 6);  // the end of the text, not after the pasted part
  f.SetReadOnly(true);
  f.SetSelStart(0);
  f.SetSelLength(3);
  m.Event_Action("Delete");
  EXPECT_EQ(f.Text(), "abcdef");
  m.Event_Action("copy");  // case counts: no command
  EXPECT_EQ(pf::ClipboardText(), "bc");
}

TEST_F(SharedControls, FocusedFieldDrivesSelectAll) {
  auto bar = Menu::Shared();
  allEditfield& f = *w->EditField1;
  pf::MenuItem* all = bar->Child("menu_All");
  all->SetEnabled(true);
  f.Event_EnableMenuItems();  // not focused: left alone
  EXPECT_TRUE(all->Enabled());
  f.Event_GotFocus();
  EXPECT_TRUE(f.HasFocusFlag());
  f.Event_EnableMenuItems();
  EXPECT_FALSE(all->Enabled());  // empty
  f.SetText("テキスト");
  f.Event_EnableMenuItems();
  EXPECT_TRUE(all->Enabled());
  EXPECT_FALSE(f._menu_all_Action());
  EXPECT_EQ(f.SelText(), "テキスト");
  f.Event_LostFocus();
  EXPECT_FALSE(f.HasFocusFlag());
}

TEST(WindowBase, CloseRequestWithoutHandlerCloses) {
  auto w = pf::NewWindow<EditWindow>();
  EXPECT_TRUE(w->TryClose(false));
  auto kept = pf::NewWindow<EditWindow>();
  kept->CancelClose = [](bool) { return true; };
  EXPECT_FALSE(kept->TryClose(false));
  kept->Close();
}

TEST(SmoothResize, AnchorKeepsItsPlace) {
  struct Case {
    int mode, dW, dH;
    pf::Rect want;
  };
  const pf::Rect f{100, 200, 300, 150};  // left, top, width, height
  const Case cases[] = {
      {0, 0, 140, {100, 200, 300, 290}},  // the information window: only the bottom moves
      {3, 40, 20, {60, 180, 340, 170}},   // bottom-right corner stays
      {4, 5, 0, {97, 200, 305, 150}},     // halves cut towards zero on each edge
      {7, 10, 10, {90, 195, 310, 160}},  {2, 0, 0, {100, 200, 300, 150}},  // same size: unchanged
      {9, 40, 20, {100, 200, 300, 150}},  // unknown mode: unchanged
  };
  for (const Case& c : cases) {
    const pf::Rect r = myDeclares::ResizedFrame(f, c.dW, c.dH, c.mode);
    EXPECT_EQ(r.left, c.want.left) << c.mode;
    EXPECT_EQ(r.top, c.want.top) << c.mode;
    EXPECT_EQ(r.width, c.want.width) << c.mode;
    EXPECT_EQ(r.height, c.want.height) << c.mode;
  }
}

TEST(SmoothResize, EndsAtTheExactSize) {
  auto w = pf::NewWindow<EditWindow>();
  w->SetLeft(100);
  w->SetTop(120);
  myDeclares::SmoothResize(*w, 241, 90, 4);
  EXPECT_EQ(w->Width(), 241);
  EXPECT_EQ(w->Height(), 90);
  EXPECT_EQ(w->Top(), 120);
  EXPECT_EQ(w->Left(), 79);  // 100 - 20.5, cut towards zero
  w->Close();
}

}  // namespace
