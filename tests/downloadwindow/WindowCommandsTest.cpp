// The window's own intake and commands: drops of text and files, hash lists applied to the
// queue, menu enabling, the menu actions, the top area and the quick menu.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "app/S_WindowText.h"
#include "app/myglobal.h"
#include "downloadwindow/ItemStore.h"
#include "platform/core/MsgBox.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/DragItem.h"

namespace {

class CommandWindow : public DownloadWindow {
 public:
  using DownloadWindow::_EditPaste_Action;
  using DownloadWindow::_menu_All_Action;
  using DownloadWindow::_menu_del_Action;
  using DownloadWindow::_menu_urlcopy_Action;
  using DownloadWindow::Event_DropObject;
  using DownloadWindow::MP_CRCListRead;
  using DownloadWindow::MP_QuickMenu;
  using DownloadWindow::MP_QuickMenuRows;
  using DownloadWindow::p_DragCheck;
  using DownloadWindow::PopupMenu1_Change;
  using DownloadWindow::PushButton1_Action;
};

class WindowCommands : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    w_ = pf::NewWindow<CommandWindow>();
    opened_.clear();
    previousSink_ = pf::SetMsgBoxSink([this](const std::string& t) { messages_.push_back(t); });
    previousOpener_ = pf::SetUrlOpener([this](const std::string& u) {
      opened_.push_back(u);
      return true;
    });
  }
  void TearDown() override {
    pf::SetUrlOpener(previousOpener_);
    pf::SetMsgBoxSink(previousSink_);
    WindowFixture::TearDown();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = home_.path().toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string Hash(const std::string& key) const {
    return w_->p_ListInfo->Lookup(ItemStore::Key(key, 17), std::string("<absent>"));
  }
  std::vector<std::string> Urls() const {
    std::vector<std::string> rows;
    for (int r = 0; r < w_->ListBox1->ListCount(); ++r) rows.push_back(w_->ListBox1->Cell(r, 0));
    return rows;
  }
  std::vector<std::string> Messages() const { return messages_; }

  pf::Ref<CommandWindow> w_;
  std::vector<std::string> opened_;
  pf::UrlOpener previousOpener_;
  pf::MsgBoxSink previousSink_;
  std::vector<std::string> messages_;
};

TEST_F(WindowCommands, DroppedTextAndEveryDroppedFileAreRead) {
  pf::DragItem drop;
  drop.SetText("http://h/text");
  drop.AddFolderItem(File("one.txt", "http://h/1\r\nhttp://h/2\n\nnot a url\n"));
  drop.AddFolderItem(File("two.txt", "http://h/3"));
  w_->Event_DropObject(drop, 0);
  EXPECT_EQ(w_->EditField1->Text(), "http://h/text");
  EXPECT_EQ(Urls(), (std::vector<std::string>{"http://h/1", "http://h/2", "http://h/3"}));

  // While rows of our own lists are dragged, dropped text is ignored; files are not.
  w_->p_DragCheck = true;
  pf::DragItem own;
  own.SetText("http://h/own");
  own.AddFolderItem(File("three.txt", "http://h/4\n"));
  w_->Event_DropObject(own, 0);
  EXPECT_EQ(Urls().back(), "http://h/4");
  EXPECT_EQ(Urls().size(), 4u);
  EXPECT_TRUE(w_->p_DragCheck);  // the window's drop never changes it
}

TEST_F(WindowCommands, HashListsReachTheCurrentItemAndTheFirstMatchingRow) {
  w_->MP_ReadDownloadList(
      "http://h/a/file.zip\rhttp://h/b/FILE.ZIP\rhttp://h/c/file.zip\r"
      "http://h/d/file.zip?x=1\rhttp://h/e/",
      "", false);
  const std::string md5 = "0123456789abcdef0123456789abcdef";
  pf::DragItem drop;
  drop.AddFolderItem(File("list.md5", md5 + "  File.Zip\r\n" + "ffffffff  other.bin\r\n"));
  w_->Event_DropObject(drop, 0);
  EXPECT_EQ(Hash("1"), md5);         // current item
  EXPECT_EQ(Hash("2"), md5);         // first queue row of that name
  EXPECT_EQ(Hash("3"), "<absent>");  // only the first row
  EXPECT_EQ(Hash("4"), "<absent>");  // a query after the name
  EXPECT_EQ(Hash("5"), "");          // the empty last line matches a URL ending in "/"
  EXPECT_EQ(Messages(), std::vector<std::string>{"CRC/MD5リスト読込完了"});

  // A NAME list whose line 2 has no space imports nothing and says nothing.
  pf::DragItem silent;
  silent.AddFolderItem(File("list.crc", "NAME\r\nnospace\r\nfile.zip 12345678\r\n"));
  w_->Event_DropObject(silent, 0);
  EXPECT_EQ(Hash("1"), md5);
  EXPECT_EQ(Messages().size(), 1u);

  // While the queue runs a list is refused; a URL list is still taken.
  w_->p_Run.Enter(ItemRun::Phase::Single);
  w_->MP_CRCListRead("file.zip 00000000", " ", false);
  EXPECT_EQ(Hash("1"), md5);
  EXPECT_EQ(Messages().back(), "ダウンロード中は読込めません");
  pf::DragItem urls;
  urls.AddFolderItem(File("urls.txt", "http://h/more\n"));
  w_->Event_DropObject(urls, 0);
  EXPECT_EQ(Urls().back(), "http://h/more");
  w_->p_Run.Enter(ItemRun::Phase::Idle);
}

TEST_F(WindowCommands, MenuActions) {
  w_->MP_ReadDownloadList("http://h/current\rhttp://h/1\rhttp://user:pw@h/2\rhttp://h/3", "",
                          false);
  pf::SetClipboardText("http://h/pasted");
  EXPECT_FALSE(w_->_EditPaste_Action());  // the list has no focus: the standard paste
  w_->ListBox1->ForcusCheck = true;
  EXPECT_TRUE(w_->_EditPaste_Action());
  EXPECT_EQ(Urls().back(), "http://h/pasted");
  w_->_menu_All_Action();
  EXPECT_EQ(w_->ListBox1->SelCount(), 4);
  w_->ListBox1->SetSelected(0, false);
  w_->_menu_urlcopy_Action();  // the selected row nearest the top, without its password
  EXPECT_EQ(pf::ClipboardText(), "http://h/2");
  EXPECT_EQ(w_->StaticText6->Text(), "5");
  w_->_menu_del_Action();
  EXPECT_TRUE(Urls().empty());
  EXPECT_EQ(w_->StaticText6->Text(), "1");
  EXPECT_EQ(w_->EditField1->Text(), "http://h/current");
}

TEST_F(WindowCommands, TopAreaAndQuickMenu) {
  w_->EditField1->SetText("http://h/page");
  {
    pf::KeyboardOverride option(false, true, false);
    w_->PushButton1_Action(*w_->PushButton1);
  }
  EXPECT_EQ(opened_, std::vector<std::string>{"http://h/page"});
  EXPECT_FALSE(w_->MP_QueueRunning());
  w_->EditField1->SetText("http://h/a b");

  w_->MP_QuickMenu(3);
  EXPECT_EQ(w_->EditField1->Text(), "http://h/a%20b");
  w_->MP_QuickMenu(4);
  EXPECT_EQ(w_->EditField1->Text(), "http://h/a b");
  // No browser here tells its page: both readers are dimmed with the reason, and choosing
  // one leaves the field as typed.
  pf::BevelButton& quick = *w_->BevelButton7;
  w_->MP_QuickMenuRows(quick);
  for (int row : {0, 1}) {
    EXPECT_FALSE(quick.Row(row).Enabled()) << row;
    EXPECT_EQ(quick.Row(row).HelpTag(), S_WindowText::DownloadWindow_Help_NoBrowserURL());
  }
  EXPECT_TRUE(quick.Row(2).Enabled());
  for (int row : {0, 1}) {
    responder_->Push(pf::DialogAnswer::Choose(quick.List(row)));
    quick.Push();
    EXPECT_EQ(w_->EditField1->Text(), "http://h/a b");
  }
  w_->MP_QuickMenu(0);
  EXPECT_EQ(w_->EditField1->Text(), "http://h/a b");
  w_->EditField1->SetText("/etc/passwd");
  w_->MP_QuickMenu(6);  // a path never reaches the URL handler
  EXPECT_EQ(opened_.size(), 1u);
  w_->p_Cookie = {"http://h/\x01s=1"};
  w_->MP_QuickMenu(5);
  EXPECT_TRUE(w_->p_Cookie.empty());
  EXPECT_EQ(w_->Title(), "Downloader");

  // URL history: a choice replaces the field; with Shift it removes the row.
  w_->PopupMenu1->AddRow("http://h/old1");
  w_->PopupMenu1->AddRow("http://h/old2");
  w_->PopupMenu1->SetEnabled(true);
  w_->PopupMenu1->SetListIndex(1);
  EXPECT_EQ(w_->EditField1->Text(), "http://h/old2");
  EXPECT_EQ(w_->PopupMenu1->ListIndex(), -1);
  EXPECT_EQ(w_->PopupMenu1->ListCount(), 2);
  {
    pf::KeyboardOverride shift(true, false, false);
    w_->PopupMenu1->SetListIndex(0);
    w_->PopupMenu1->SetListIndex(0);
  }
  EXPECT_EQ(w_->PopupMenu1->ListCount(), 0);
  EXPECT_FALSE(w_->PopupMenu1->Enabled());
  EXPECT_EQ(w_->EditField1->Text(), "http://h/old2");
}

}  // namespace
