#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "RecordingDownloadWindow.h"
#include "ServicesProfile.h"
#include "app/BundleResources.h"
#include "app/FileActions.h"
#include "app/FileTypes.h"
#include "platform/core/MsgBox.h"
#include "platform/io/StandardFolder.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogResponder.h"

namespace {

class FileActionsTest : public app_test::ServicesProfile {
 protected:
  void SetUp() override {
    ServicesProfile::SetUp();
    myglobal::Pref.ErrorLogCheck = 1;
  }
};

TEST_F(FileActionsTest, UrlListExportWritesColumnZeroOfEveryRow) {
  auto w = DownloadWindowBase::New();
  pf::ListBox& list = *w->ListBox1;
  list.SetColumnCount(2);
  const std::string path = root + "/list.txt";
  Write(path, "an older, longer file that must go away\n");
  pf::DialogResponder dialogs;

  myglobal::MG_hozon(list, w.get());  // no rows: no dialog, no file touched
  EXPECT_TRUE(dialogs.Log().empty());

  list.AddRow(std::vector<std::string>{"http://a/1", "key1"});
  list.AddRow(std::vector<std::string>{"", "key2"});
  list.AddRow(std::vector<std::string>{"http://a/1", "key3"});
  dialogs.Push(pf::DialogAnswer::Cancel());
  myglobal::MG_hozon(list, w.get());
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].kind, "SaveAs");
  EXPECT_EQ(dialogs.Log()[0].defaultName, "名称未設定.txt");
  EXPECT_EQ(dialogs.Log()[0].startFolder, pf::StandardFolder::Documents().NativePath());
  EXPECT_EQ(Read(path), "an older, longer file that must go away\n");

  dialogs.Push(pf::DialogAnswer::Path(path));
  myglobal::MG_hozon(list, w.get());
  EXPECT_EQ(Read(path), "http://a/1\n\nhttp://a/1\n");
}

TEST_F(FileActionsTest, UrlListExportReportsAFileItCannotWrite) {
  auto w = DownloadWindowBase::New();
  w->ListBox1->AddRow("http://a/");
  std::vector<std::string> boxes;
  pf::ScopedMsgBoxSink sink([&](const std::string& text) { boxes.push_back(text); });
  pf::DialogResponder dialogs;
  dialogs.Push(pf::DialogAnswer::Path(root + "/no/such/folder/list.txt"));
  myglobal::MG_hozon(*w->ListBox1, w.get());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Error<MG_hozon>"}));
}

TEST_F(FileActionsTest, CommentGoesToTheExtendedAttributeWithoutPasswords) {
  const std::string path = root + "/file.zip";
  Write(path, "data");
  pf::FolderItem file(path);
  // Every URL of the text loses its credentials, an apostrophe in a password included.
  myglobal::MG_Comment(file, "http://user:pw@example.com/file.zip from https://me:pa'ss@host/page");
  if (file.LastErrorCode() == ENOTSUP) GTEST_SKIP() << "no user xattrs here";
  EXPECT_EQ(file.Comment(), "http://example.com/file.zip from https://host/page");
  myglobal::MG_Comment(file, "");
  EXPECT_EQ(file.Comment(), "");
  EXPECT_EQ(myglobal::g_ErrorLog, "");

  // A comment that cannot be stored leaves no trace; only a missing file object is an error.
  myglobal::MG_Comment(pf::FolderItem(root + "/missing"), "http://a/");
  EXPECT_EQ(myglobal::g_ErrorLog, "");
  myglobal::MG_Comment(pf::FolderItem(), "http://a/");
  EXPECT_EQ(std::count(myglobal::g_ErrorLog.begin(), myglobal::g_ErrorLog.end(), '\r'), 1);
  EXPECT_NE(myglobal::g_ErrorLog.find("System Error - MG_Comment\r"), std::string::npos);
}

TEST_F(FileActionsTest, AppLaunchStartsProgramsAndOpensDocuments) {
  std::vector<std::vector<std::string>> started;
  auto previous = pf::SetProgramStarter([&](const std::string& program, const auto& args) {
    std::vector<std::string> call{program};
    call.insert(call.end(), args.begin(), args.end());
    started.push_back(call);
    return true;
  });
  const std::string doc = root + "/読んで.txt";
  const std::string tool = root + "/tool.sh";
  Write(doc, "x");
  Write(tool, "#!/bin/sh\n");
  chmod(tool.c_str(), 0755);
  myglobal::MG_AppLaunch("");
  myglobal::MG_AppLaunch(doc);
  myglobal::MG_AppLaunch(tool);
  pf::SetProgramStarter(previous);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", doc}));
  EXPECT_EQ(started[1], (std::vector<std::string>{tool}));
}

TEST(FileTypes, RegisteredTypesMatchByExtension) {
  FileTypes::_InitFileTypes();
  EXPECT_EQ(FileTypes::pTextPlain->ExtensionList(),
            (std::vector<std::string>{".asc", ".ascii", ".text", ".txt"}));
  EXPECT_EQ(FileTypes::Find("TEXT/PLAIN"), FileTypes::pTextPlain);
  EXPECT_FALSE(FileTypes::Find("image/png"));
  EXPECT_EQ(FileTypes::pCrcText->DialogType().extensions, (std::vector<std::string>{"crc", "md5"}));

  struct Case {
    const char* type;
    const char* file;
    bool matches;
  };
  for (const Case c : {Case{"text/plain", "list.TXT", true}, Case{"text/ttro", "list.txt", true},
                       Case{"text/plain", "notes.ascii", true}, Case{"text/plain", "a.zip", false},
                       Case{"text/plain", ".txt", false}, Case{"crc/text", "sums.md5", true},
                       Case{"crc/text", "sums.sfv", false}, Case{"All", "anything.bin", true},
                       Case{"special/any", "x", true}, Case{"www/msie", "page.url", false}}) {
    EXPECT_EQ(FileTypes::Find(c.type)->Matches(c.file), c.matches) << c.type << " " << c.file;
  }
  EXPECT_TRUE(FileTypes::Accepts({"special/any", "text/plain"}, pf::FolderItem("/tmp/a.bin")));
  EXPECT_FALSE(FileTypes::Accepts({"crc/text"}, pf::FolderItem("/tmp/a.bin")));
  FileTypes::MP_Release();
  EXPECT_FALSE(FileTypes::pAll);
}

TEST(BundleResources, PicturesRetryUntilLoadedAndTheSoundIsTriedOnce) {
  std::vector<std::string> pictureLoads, soundLoads;
  bool present = false;
  Bundle::SetLoaders(
      [&](const std::string& name) -> pf::Ref<pf::Picture> {
        pictureLoads.push_back(name);
        return present ? pf::New<pf::Picture>(QPixmap(22, 22)) : nullptr;
      },
      [&](const std::string& name) -> pf::Ref<pf::Sound> {
        soundLoads.push_back(name);
        return present ? pf::New<pf::Sound>(name) : nullptr;
      });
  EXPECT_FALSE(Bundle::Info());
  EXPECT_FALSE(Bundle::endbeep());
  present = true;
  EXPECT_TRUE(Bundle::Info());
  EXPECT_TRUE(Bundle::Info());
  EXPECT_FALSE(Bundle::endbeep());  // missing at its first use: missing for the run
  EXPECT_EQ(pictureLoads, (std::vector<std::string>{"Info.pct", "Info.pct"}));
  EXPECT_EQ(soundLoads, (std::vector<std::string>{"endbeep.wav"}));

  EXPECT_EQ(Bundle::BrowserIcon(0), Bundle::SF());
  EXPECT_EQ(Bundle::BrowserIcon(8), Bundle::FF());
  EXPECT_FALSE(Bundle::BrowserIcon(9));
  EXPECT_EQ(pictureLoads.back(), "FF.pct");
  Bundle::SetLoaders(nullptr, nullptr);
}

}  // namespace
