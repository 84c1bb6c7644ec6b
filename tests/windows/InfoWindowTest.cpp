#include <gtest/gtest.h>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "WindowsProfile.h"
#include "app/S_Menu.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/ui/Desktop.h"
#include "support/RunUntil.h"
#include "windows/info/InfoWindow.h"

namespace {

// A download window whose information sheet the test can ask for and look at.
class OwnerWindow : public DownloadWindow {
 public:
  using DownloadWindow::MP_Info;
  pf::Ref<InfoWindow> Sheet() const { return p_InfoWindow.As<InfoWindow>(); }
};

class InfoWindowTest : public windows_test::WindowsProfile {
 protected:
  void SetUp() override {
    WindowsProfile::SetUp();
    InfoWindow::Install();
    owner = pf::NewWindow<OwnerWindow>();
    ASSERT_TRUE(test::RunUntil([&] { return owner->Visible(); }));
  }
  void TearDown() override {
    owner = nullptr;
    WindowsProfile::TearDown();
  }
  // A probe result of the owner, as its information button reports one.
  pf::Ref<InfoWindow> Probe(const std::string& url = "https://me:secret@host/f.zip",
                            int status = 200) {
    owner->MP_Info(url, status, "12 KB", "f.zip",
                   "HTTP/1.1 200 OK\rContent-Length: 12288\rLocation: http://u:p@h/x");
    auto sheet = owner->Sheet();
    EXPECT_TRUE(sheet);
    return sheet;
  }

  pf::Ref<OwnerWindow> owner;
};

TEST_F(InfoWindowTest, AProbeResultOpensAFoldedSheetOfItsOwner) {
  auto sheet = Probe();
  ASSERT_TRUE(test::RunUntil([&] { return sheet->Visible(); }));
  EXPECT_EQ(sheet->Kind(), pf::FrameKind::Sheet);
  EXPECT_EQ(sheet->Width(), 401);
  EXPECT_EQ(sheet->Height(), InfoWindow::kFoldedHeight);
  EXPECT_FALSE(sheet->DisclosureTriangle1->Value());
  EXPECT_GT(sheet->EditField2->Top(), sheet->Height());
  EXPECT_EQ(sheet->p_Window.lock().get(), owner.get());
  // Shown without the password; the header keeps its lines.
  EXPECT_EQ(sheet->EditField1->Text(), "https://host/f.zip");
  EXPECT_EQ(sheet->StaticText6->Text(), "ダウンロード可能です");
  EXPECT_EQ(sheet->StaticText2->Text(), "f.zip");
  EXPECT_EQ(sheet->StaticText4->Text(), "12 KB");
  EXPECT_EQ(sheet->EditField2->Text(),
            "HTTP/1.1 200 OK\rContent-Length: 12288\rLocation: http://h/x");
  Render(*sheet, "info-window");

  // A later report opens another sheet; the first stays.
  auto second = Probe("http://a/b", 9);
  EXPECT_NE(second.get(), sheet.get());
  EXPECT_EQ(second->StaticText6->Text(), "<404> Error");
  EXPECT_TRUE(sheet->IsOpen());
}

// The owner's URL field and the current item's URL both get the probed URL, credentials
// and all, also when the owner has no current item.
TEST_F(InfoWindowTest, ReplaceWritesTheFieldAndTheItemsUrl) {
  for (const std::string stage : {"7", ""}) {
    SCOPED_TRACE("stage '" + stage + "'");
    owner->p_StageIndex = stage;
    owner->EditField1->SetText(stage.empty() ? "" : "http://old/");
    auto sheet = Probe();
    sheet->PushButton2_Action(*sheet->PushButton2);
    EXPECT_EQ(owner->EditField1->Text(), "https://me:secret@host/f.zip");
    EXPECT_EQ(owner->p_ListInfo->Lookup(stage + "#0", ""), "https://me:secret@host/f.zip");
    EXPECT_EQ(messages.back(), "URLを置き換えました");
    EXPECT_TRUE(sheet->IsOpen());
  }
}

TEST_F(InfoWindowTest, CopyPutsTheShownUrlOnTheClipboard) {
  pf::SetClipboardText("old");
  auto sheet = Probe();
  sheet->PushButton3_Action(*sheet->PushButton3);
  EXPECT_EQ(pf::ClipboardText(), "https://host/f.zip");
  EXPECT_TRUE(sheet->IsOpen());
  EXPECT_TRUE(messages.empty());
}

TEST_F(InfoWindowTest, TheTriangleFoldsAndUnfoldsTheHeader) {
  auto sheet = Probe();
  ASSERT_TRUE(test::RunUntil([&] { return sheet->Visible(); }));
  sheet->SetWidth(450);
  sheet->SetHeight(200);
  sheet->DisclosureTriangle1->SetValue(true);
  ASSERT_TRUE(test::RunUntil([&] { return sheet->Height() == InfoWindow::kUnfoldedHeight; }));
  EXPECT_EQ(sheet->Width(), 450);
  test::RunFor(200);
  EXPECT_EQ(sheet->Height(), InfoWindow::kUnfoldedHeight);
  Render(*sheet, "info-window-unfolded");
  sheet->DisclosureTriangle1->SetValue(false);
  ASSERT_TRUE(test::RunUntil([&] { return sheet->Height() == InfoWindow::kFoldedHeight; }));
  EXPECT_EQ(sheet->Width(), 450);
}

TEST_F(InfoWindowTest, OkAndReturnCloseAndLetGoOfTheOwner) {
  auto sheet = Probe();
  ASSERT_TRUE(test::RunUntil([&] { return sheet->Visible(); }));
  sheet->PushButton1_Action(*sheet->PushButton1);
  EXPECT_FALSE(sheet->IsOpen());
  EXPECT_TRUE(sheet->p_Window.expired());

  auto other = Probe();
  ASSERT_TRUE(test::RunUntil([&] { return other->TopWidget()->isActiveWindow(); }));
  QTest::keyClick(other->EditField1->Widget(), Qt::Key_Return);  // from the URL field
  EXPECT_TRUE(test::RunUntil([&] { return !other->IsOpen(); }));
  EXPECT_TRUE(other->p_Window.expired());
}

// The sheet holds its owner weakly: the owner goes when it closes (its sheets with it), and
// a window whose owner is gone has buttons that do nothing and show nothing.
TEST_F(InfoWindowTest, AnOwnerClosedFirstLeavesNothingDangling) {
  auto sheet = Probe();
  auto loose = InfoWindowBase::New().As<InfoWindow>();  // not attached: stays open
  ASSERT_TRUE(loose);
  loose->p_Window = std::static_pointer_cast<DownloadWindow>(owner.Shared());
  loose->MP_SetProbe("http://a/b", "s", "f", "1 KB", "");
  std::weak_ptr<pf::Window> gone = owner.Shared();
  owner->TryClose(false);
  owner = nullptr;
  EXPECT_FALSE(sheet->IsOpen());
  ASSERT_TRUE(test::RunUntil([&] { return gone.expired(); }));
  ASSERT_TRUE(loose->IsOpen());
  pf::SetClipboardText("kept");
  loose->PushButton2_Action(*loose->PushButton2);
  loose->PushButton3_Action(*loose->PushButton3);
  EXPECT_EQ(pf::ClipboardText(), "kept");
  EXPECT_TRUE(messages.empty());
  loose->PushButton1_Action(*loose->PushButton1);
  EXPECT_FALSE(loose->IsOpen());
}

TEST_F(InfoWindowTest, AContextualClickOpensTheEditMenuOfAReadOnlyField) {
  auto sheet = Probe();
  ASSERT_TRUE(test::RunUntil([&] { return sheet->TopWidget()->isActiveWindow(); }));
  responder->Push(pf::DialogAnswer::Choose(S_Menu::SelAll()));
  QTest::mouseClick(sheet->EditField1->Widget(), Qt::RightButton, {}, QPoint(30, 10));
  ASSERT_EQ(responder->Log().size(), 1u);
  EXPECT_EQ(responder->Log()[0].choices, std::vector<std::string>{S_Menu::SelAll()});
  EXPECT_EQ(sheet->EditField1->SelText(), "https://host/f.zip");
  // The header area offers the same for its text.
  pf::MenuItem base;
  EXPECT_TRUE(sheet->EditField2->Event_ConstructContextualMenu(base, 0, 0));
  ASSERT_EQ(base.Count(), 1);
  EXPECT_EQ(base.Item(0).Text(), S_Menu::SelAll());
}

}  // namespace
