#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ServicesProfile.h"
#include "StandInWindows.h"
#include "app/LogModule.h"
#include "app/myglobal.h"
#include "platform/core/Clock.h"

namespace {

constexpr int64_t k2008_03_05_09_03_07 = 1204707787;

class LogModuleTest : public app_test::ServicesProfile {
 protected:
  void SetUp() override {
    ServicesProfile::SetUp();
    clock.SetNowUnixSeconds(k2008_03_05_09_03_07);
    myglobal::Pref.ErrorLogCheck = 1;
  }
  std::string logs() const { return docs + "/Quorvin/logs/"; }

  pf::FakeClock clock;
  pf::ScopedClock useClock{clock};
};

TEST_F(LogModuleTest, ErrorLogLineBytes) {
  LogModule::MG_ErrorLogPrint("System Error - MG_Comment");
  LogModule::MG_ErrorLogPrint("");
  LogModule::MG_ErrorLogPrint("two\rlines");
  EXPECT_EQ(myglobal::g_ErrorLog,
            "05-09:03:07  System Error - MG_Comment\r"
            "05-09:03:07  \r"
            "05-09:03:07  two\rlines\r");
}

TEST_F(LogModuleTest, ErrorLogSwitchedOffChangesNothing) {
  myglobal::Pref.ErrorLogCheck = 0;
  auto window = LogWindowBase::Shared();
  LogModule::MG_ErrorLogPrint("ignored");
  EXPECT_EQ(myglobal::g_ErrorLog, "");
  EXPECT_EQ(window->EditField1->Text(), "");
}

TEST_F(LogModuleTest, PasswordsNeverReachTheLogs) {
  LogModule::MG_ErrorLogPrint("失敗 <https://me:secret@host.example:8443/a@b> and ftp://x:y@z/");
  EXPECT_EQ(myglobal::g_ErrorLog,
            "05-09:03:07  失敗 <https://host.example:8443/a@b> and ftp://z/\r");

  myglobal::Pref.Log_kiroku = 1;
  LogModule::MG_Log("OK", "http://u:pw@host/f.zip", "f.zip", "1 KB", "");
  EXPECT_EQ(Read(logs() + "backuplog.txt"), "09:03:07\tOK\tf.zip\thttp://host/f.zip\t1 KB\t\n");
}

// An apostrophe is legal in a password, and a message may quote several URLs: the removal
// follows the URL grammar for every one of them, in every field of a history line too.
TEST_F(LogModuleTest, EveryUrlOfALoggedTextLosesItsCredentials) {
  LogModule::MG_ErrorLogPrint("GET https://me:pa'ss@host/ then 'http://a:b@c/' (ftp://x:y@z)");
  EXPECT_EQ(myglobal::g_ErrorLog, "05-09:03:07  GET https://host/ then 'http://c/' (ftp://z)\r");
  EXPECT_EQ(myglobal::g_ErrorLog.find("pa'ss"), std::string::npos);

  myglobal::Pref.Log_kiroku = 1;
  LogModule::MG_Log("Error http://r:s@h/", "https://me:pa'ss@host/f", "f", "",
                    "from https://u:p@q/ and http://v:w@x/");
  EXPECT_EQ(Read(logs() + "backuplog.txt"),
            "09:03:07\tError http://h/\tf\thttps://host/f\t\tfrom https://q/ and http://x/\n");
}

// A TAB or a line end inside a field must not shift the columns or start a row.
TEST_F(LogModuleTest, HistoryFieldsStayInTheirColumns) {
  myglobal::Pref.Log_kiroku = 1;
  auto window = LogWindowBase::Shared();
  LogModule::MG_Log("OK\tdone", "http://a/x\ny", "a\tb.zip", "1\r\n KB", "first\rsecond");
  EXPECT_EQ(Read(logs() + "backuplog.txt"),
            "09:03:07\tOK done\ta b.zip\thttp://a/x y\t1   KB\tfirst second\n");
  ASSERT_EQ(window->Listbox1->ListCount(), 1);
  EXPECT_EQ(window->Listbox1->Cell(0, 0), "OK done");
  EXPECT_EQ(window->Listbox1->Cell(0, 1), "http://a/x y");
  EXPECT_EQ(window->Listbox1->Cell(0, 2), "a b.zip");
  EXPECT_EQ(window->Listbox1->Cell(0, 5), "first second");
}

TEST_F(LogModuleTest, HistoryGoesToTheFilesTheSettingsName) {
  struct Case {
    int hozon, kiroku;
    bool dayFile, backup;
  };
  for (const Case c : {Case{1, 1, true, true}, Case{1, 0, true, false}, Case{0, 1, false, true},
                       Case{0, 0, false, false}}) {
    SCOPED_TRACE("hozon=" + std::to_string(c.hozon) + " kiroku=" + std::to_string(c.kiroku));
    std::filesystem::remove_all(docs);
    myglobal::Pref.Log_hozon = c.hozon;
    myglobal::Pref.Log_kiroku = c.kiroku;
    LogModule::MG_Log("OK 分割DL", "http://a/f.zip", "f.zip", "12,345 KB", "メモ");
    const std::string line = "09:03:07\tOK 分割DL\tf.zip\thttp://a/f.zip\t12,345 KB\tメモ\n";
    EXPECT_EQ(Exists(logs() + "20080305_log.txt"), c.dayFile);
    EXPECT_EQ(Exists(logs() + "backuplog.txt"), c.backup);
    if (c.dayFile) {
      EXPECT_EQ(Read(logs() + "20080305_log.txt"), line);
    }
    if (c.backup) {
      EXPECT_EQ(Read(logs() + "backuplog.txt"), line);
    }
    EXPECT_EQ(Exists(docs + "/Quorvin"), c.dayFile || c.backup);
  }
}

TEST_F(LogModuleTest, AppendsToLeftoversAndFollowsTheClockPerLine) {
  myglobal::Pref.Log_hozon = 1;
  myglobal::Pref.Log_kiroku = 1;
  Write(logs() + "backuplog.txt", "old\n");
  LogModule::MG_Log("", "", "", "", "");
  EXPECT_EQ(Read(logs() + "backuplog.txt"), "old\n09:03:07\t\t\t\t\t\n");

  clock.SetNowUnixSeconds(1204761599 + 86400 * 30);  // 2008-04-04 23:59:59: padded month
  LogModule::MG_Log("Error 保存キャンセル", "u", "f", "", "");
  EXPECT_EQ(Read(logs() + "20080404_log.txt"), "23:59:59\tError 保存キャンセル\tf\tu\t\t\n");
  EXPECT_EQ(LogModule::MP_SaveTime(), "20080404");
  EXPECT_EQ(LogModule::MP_zeroset(7), "07");
  EXPECT_EQ(LogModule::MP_zeroset(2008), "2008");
}

// History lines hold whole URLs, tokens in their queries included: every file is the user's
// alone, whatever the umask, and so is a "logs" folder that the writer makes.
TEST_F(LogModuleTest, HistoryFilesAreTheUsersAlone) {
  myglobal::Pref.Log_hozon = 1;
  myglobal::Pref.Log_kiroku = 1;
  const auto mode = [](const std::string& path) {
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  const mode_t umaskWas = umask(0);
  LogModule::MG_Log("OK", "http://a/f.zip?token=t", "f.zip", "1 KB", "");
  EXPECT_EQ(mode(logs()), perms::owner_all);
  EXPECT_EQ(mode(logs() + "20080305_log.txt"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(logs() + "backuplog.txt"), perms::owner_read | perms::owner_write);
  // Files that were open to everyone are closed before the next line goes in.
  for (const char* name : {"20080305_log.txt", "backuplog.txt"})
    std::filesystem::permissions(logs() + name, perms::owner_read | perms::owner_write |
                                                    perms::group_read | perms::others_read);
  LogModule::MG_Log("OK", "http://a/g.zip?token=t", "g.zip", "1 KB", "");
  umask(umaskWas);
  EXPECT_EQ(mode(logs() + "20080305_log.txt"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(logs() + "backuplog.txt"), perms::owner_read | perms::owner_write);
  EXPECT_NE(Read(logs() + "backuplog.txt").find("g.zip?token=t"), std::string::npos);
}

TEST_F(LogModuleTest, ChosenHistoryFolderOnlyWhenItExists) {
  myglobal::Pref.Log_kiroku = 1;
  const std::string chosen = root + "/history";
  std::filesystem::create_directories(chosen);
  myglobal::Pref.DownloadRirekiFolder = chosen;
  LogModule::MG_Log("OK", "u", "f", "", "");
  EXPECT_TRUE(Exists(chosen + "/logs/backuplog.txt"));

  // A chosen folder that is gone, or names a file, sends the lines to Documents.
  std::filesystem::remove_all(chosen);
  LogModule::MG_Log("OK", "u", "f", "", "");
  EXPECT_FALSE(Exists(chosen));
  EXPECT_TRUE(Exists(logs() + "backuplog.txt"));
  Write(chosen, "a file");
  myglobal::Pref.DownloadRirekiFolder = chosen;
  EXPECT_EQ(LogModule::MP_LogFolder(false).NativePath(), docs + "/Quorvin");
}

TEST_F(LogModuleTest, BackupLogIsDeletedWhereTheWriterPutIt) {
  myglobal::Pref.Log_kiroku = 1;
  myglobal::Pref.DownloadRirekiFolder = root + "/gone";  // resolves, but does not exist
  LogModule::MG_Log("OK", "u", "f", "", "");
  ASSERT_TRUE(Exists(logs() + "backuplog.txt"));
  LogModule::MG_BackuplogDelete();
  EXPECT_FALSE(Exists(logs() + "backuplog.txt"));
  LogModule::MG_BackuplogDelete();  // nothing left: no error, nothing created
  std::filesystem::remove_all(docs);
  LogModule::MG_BackuplogDelete();
  EXPECT_FALSE(Exists(docs));
}

TEST_F(LogModuleTest, OpenLogWindowGetsBothKindsOfLine) {
  myglobal::Pref.Log_kiroku = 1;
  auto window = LogWindowBase::Shared();
  ASSERT_TRUE(myglobal::g_LogwindowCheck);
  window->PagePanel1->SetValue(0);  // the history page is on view
  LogModule::MG_ErrorLogPrint("first");
  LogModule::MG_ErrorLogPrint("second");
  EXPECT_EQ(window->EditField1->Text(), myglobal::g_ErrorLog);

  LogModule::MG_Log("Error 404", "http://a/x", "x", "", "c");
  ASSERT_EQ(window->Listbox1->ListCount(), 1);
  EXPECT_EQ(window->Listbox1->Cell(0, 0), "Error 404");
  EXPECT_EQ(window->Listbox1->Cell(0, 1), "http://a/x");
  EXPECT_EQ(window->Listbox1->Cell(0, 2), "x");
  EXPECT_EQ(window->Listbox1->Cell(0, 4), "09:03:07");
  EXPECT_EQ(window->Listbox1->Cell(0, 5), "c");

  // With only the day file on, the window gets no row.
  myglobal::Pref.Log_kiroku = 0;
  myglobal::Pref.Log_hozon = 1;
  LogModule::MG_Log("OK", "u", "f", "", "");
  EXPECT_EQ(window->Listbox1->ListCount(), 1);
}

// The writer hands the open window the row it wrote, through the window's row handler.
TEST_F(LogModuleTest, HistoryRowsReachTheWindowThroughItsRowHandler) {
  myglobal::Pref.Log_kiroku = 1;
  auto window = LogWindowBase::Shared().As<RecordingLogWindow>();
  ASSERT_TRUE(window);
  const std::vector<std::string> row{"Error 404", "http://a/x", "x", "09:03:07", "2 KB", "c"};
  LogModule::MG_Log("Error 404", "http://me:pw@a/x", "x", "2 KB", "c");
  EXPECT_EQ(window->rows, std::vector<std::vector<std::string>>{row});
  window->TryClose(false);
  EXPECT_FALSE(myglobal::g_LogwindowCheck);
  LogModule::MG_Log("OK", "http://a/y", "y", "", "");  // a closed window is not reopened
  EXPECT_FALSE(LogWindowBase::Open());
}

}  // namespace
