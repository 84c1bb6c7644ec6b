/*
 * Drives the application's start-up and quit inside the fixture's temporary profile and checks the
 * windows, timers, global state and files that result. A test first writes the settings and side
 * files it wants found, then calls Start, because start-up is what reads them. Steps that hang on
 * a timer, a signal or the modal first-run dialog are waited for with RunUntil. Tests that start
 * more than once destroy the application before they reset the module state, as the fixture's
 * teardown does. The size of g_DownloaderS is one more than the number of download windows opened,
 * since its first slot holds none.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "AppFixture.h"
#include "RecordingDownloadWindow.h"
#include "app/AboutWindowBase.h"
#include "app/AppLauncher.h"
#include "app/ClipboardTimer.h"
#include "app/DropWindowBase.h"
#include "app/Menu.h"
#include "app/QuorviServerSocket.h"
#include "app/S_ErrorText.h"
#include "app/StartUpPrefWindow.h"
#include "app/StartupTimer.h"
#include "app/WindowOpeners.h"
#include "app/myglobal.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"
#include "prefs/AuthorizationList.h"
#include "prefs/PrefFile.h"
#include "prefs/PreferenceFolder.h"
#include "support/RunUntil.h"

namespace {

// Settings with a download folder filled in, as the base for tests that need a stored file; each
// test changes just the fields it is about.
prefa StoredPref() {
  prefa p;
  p.DLFolder = "/tmp/";
  return p;
}

// Every file of the settings folder is owner-only: names and modes of those that are not.
std::string FilesNotOwnerOnly(const pf::FolderItem& folder) {
  std::string wrong;
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.NativePath())) {
    if (!e.is_regular_file()) continue;
    ++files;
    const int mode = static_cast<int>(e.status().permissions());
    // The mode is printed in decimal, so a file with mode 0644 shows up as 420 (6*64 + 4*8 + 4) in
    // the failure text.
    if (mode != 0600) wrong += e.path().filename().string() + " " + std::to_string(mode) + "; ";
  }
  // An empty folder must not pass as correct: callers compare with "", so "no files" fails their
  // check.
  return files == 0 ? "no files" : wrong;
}

// With no settings file in the fresh profile, start-up takes the first-run path: the About window
// is shown, the timer for the dialog is armed and no download window is made. The event loop is
// not run here, so the timer is still waiting when it is checked.
TEST_F(AppFixture, FirstRunShowsTheAboutWindowAndArmsTheDialogTimer) {
  App& app = Start();
  EXPECT_TRUE(myglobal::g_OScheck);
  EXPECT_TRUE(app.p_OpenCheck);
  EXPECT_EQ(myglobal::CL, "\r");
  EXPECT_FALSE(app.QuitRequested());
  // First-run values and the default download folder.
  EXPECT_EQ(myglobal::Pref.Referer, "Server");
  EXPECT_EQ(myglobal::Pref.BunkatsuMaeCheck, 1);
  EXPECT_EQ(myglobal::Pref.DefaultBrowser, 0);
  EXPECT_TRUE(pf::FolderItem(myglobal::Pref.DLFolder).Directory());
  // About window now, the dialog two seconds later.
  ASSERT_TRUE(AboutWindowBase::Open());
  EXPECT_TRUE(AboutWindowBase::Open()->Visible());
  ASSERT_NE(app.OpenTimer, nullptr);
  EXPECT_EQ(app.OpenTimer->Period(), 2000);
  EXPECT_EQ(app.OpenTimer->Mode(), pf::Timer::kSingle);
  EXPECT_TRUE(app.Downloader.IsNil());
  // Menu captions from the string table, the quit item and separators untouched.
  EXPECT_EQ(menu_File()->Text(), "File");
  EXPECT_EQ(menu_Preference()->Text(), "Preference...");
  EXPECT_EQ(FindMenuItem("QuorvinQuit")->Text(), "終了");
  EXPECT_EQ(FindMenuItem("UntitledMenu13")->Text(), "-");
  // Local API server on loopback with its limits; the clipboard watcher off.
  ASSERT_TRUE(myglobal::g_QuorviApiSocket);
  EXPECT_TRUE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_EQ(myglobal::g_QuorviApiSocket->Address, "127.0.0.1");
  EXPECT_EQ(myglobal::g_QuorviApiSocket->MaximumSocketsConnected, 99);
  ASSERT_TRUE(myglobal::g_ClipboardTimer);
  EXPECT_EQ(myglobal::g_ClipboardTimer->Mode(), pf::Timer::kOff);
  EXPECT_EQ(myglobal::g_ClipboardTimer->Period(), 1000);
  EXPECT_EQ(FilesNotOwnerOnly(PrefFolder()), "");
}

TEST_F(AppFixture, OldSystemAsksToQuitButStartupRunsToItsEnd) {
  // The answer has to be set before Start, since start-up reads it once on its way through.
  pf::SetGestaltAnswer(true, 0x0900);
  App& app = Start();
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_FALSE(myglobal::g_OScheck);
  // An ordinary first run leaves this at 0, as the test above checks; the old system answer turns
  // it to 1.
  EXPECT_EQ(myglobal::Pref.DefaultBrowser, 1);
  EXPECT_TRUE(myglobal::g_ClipboardTimer);  // step 11 ran

  // A failed query counts as new enough.
  app_.reset();
  myglobal::MG_ResetModuleState();
  pf::SetGestaltAnswer(false, 0);
  EXPECT_FALSE(Start().QuitRequested());
  EXPECT_TRUE(myglobal::g_OScheck);
}

// The counterpart of the first run: a stored file with both windows switched on means no About
// window and no dialog timer, and the download window takes the command line's URLs at once.
TEST_F(AppFixture, StoredSettingsOpenTheStartupWindowAndTakeCommandLineUrls) {
  prefa p = StoredPref();
  p.Kidou_SpeedDownloadWindow = 1;
  p.kidou_DropWindow = 1;
  p.ClipboardURL = 1;
  p.DownloadWindowTop = 120;
  p.DownloadWindowLeft = 140;
  p.DownloadWindowWidth = 600;
  WritePrefFile(p);
  App& app = Start("/usr/bin/quorvin $URL \"http://a/1,http://b/2\"");
  EXPECT_EQ(app.OpenTimer, nullptr);
  EXPECT_FALSE(AboutWindowBase::Open());
  ASSERT_FALSE(app.Downloader.IsNil());
  EXPECT_EQ(app.Downloader->Width(), 600);
  EXPECT_EQ(app.Downloader->Left(), 140);
  ASSERT_EQ(Recording(app.Downloader).ReceivedBatches().size(), 1u);
  EXPECT_EQ(Recording(app.Downloader).ReceivedBatches()[0].text, "http://a/1\rhttp://b/2");
  EXPECT_TRUE(myglobal::g_DropWindowCheck[0]);
  EXPECT_EQ(myglobal::g_ClipboardTimer->Mode(), pf::Timer::kMultiple);
  EXPECT_TRUE(responder_->Messages().empty());
}

// Takes root's power to read any file from this thread while it lives, so that a file with
// mode 000 cannot be read, as for any user.
class NoDacOverride {
 public:
  // If either system call fails, active_ stays false and the destructor restores nothing. The
  // header's zero pid means the calling thread, so other threads keep their capabilities.
  NoDacOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    // Version 3 of the interface passes 64 capability bits as two 32-bit halves, hence arrays of
    // two; a single struct would be overrun by the kernel's copy.
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    // Both capabilities are in the first half: bits 1 and 2, a mask of 6. Only the effective set
    // is lowered; the permitted set stays whole, which is what lets the destructor raise them
    // again.
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    active_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~NoDacOverride() {
    if (active_) syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

// A record that could not be read (or given its first-run values) holds zeros: the quit
// must not save it over the user's settings, and the user hears of it once.
TEST_F(AppFixture, SettingsThatCouldNotBeReadOrSetUpAreNeverSaved) {
  // SIGALRM's default action ends the process, so a blocked open of the FIFO becomes a failure
  // after a minute.
  alarm(60);  // a FIFO must not hang start-up
  struct Case {
    const char* name;
    std::function<void(const std::string& prefFile)> setUp;
  };
  prefa stored = StoredPref();
  stored.Retry = 7;
  stored.UserAgent = "kept";
  // The unreadable and oversized cases both start from these well-formed bytes, so that nothing
  // but the mode or the size can be the cause of the refusal. The lambdas capture it by reference,
  // so it has to outlive the table.
  const std::string valid = prefs::ComposePrefFile(stored);
  const Case cases[] = {
      {"unreadable file",
       [&](const std::string& f) {
         WriteFile(pf::FolderItem(f), valid);
         chmod(f.c_str(), 0);
       }},
      {"fifo", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"too large for a settings file",
       [&](const std::string& f) {
         // Two mebibytes (2 << 20 = 2097152 bytes) of padding follow a valid record, so a reader
         // that looked only at the beginning would accept the file.
         WriteFile(pf::FolderItem(f), valid + std::string(2 << 20, 'x'));
       }},
      {"first run with Documents a regular file",
       [&](const std::string&) {
         // With a plain file where the folder belongs, the default download folder cannot be
         // created, and the first-run values stay incomplete. This case has no settings file at
         // all.
         std::filesystem::remove_all(Documents().NativePath());
         WriteFile(Documents(), "not a folder");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string prefFile = PrefFolder().Child(prefs::kPrefFileName).NativePath();
    c.setUp(prefFile);
    struct stat before {};
    // lstat looks at the entry without opening it, so it neither blocks on the FIFO nor needs read
    // permission on the file with mode 000.
    const bool existed = lstat(prefFile.c_str(), &before) == 0;
    {
      // The lowered capabilities last only for this block; the checks and the clean-up after it
      // run with the original ones.
      NoDacOverride asAUser;
      App& app = Start();
      EXPECT_FALSE(app.SettingsComplete());
      EXPECT_TRUE(app.QuitRequested());
      ASSERT_EQ(responder_->Messages().size(), 1u);
      EXPECT_NE(responder_->Messages()[0].find(prefFile), std::string::npos);
      EXPECT_FALSE(myglobal::g_QuorviApiSocket);  // start-up stopped at the settings
      // The quit itself succeeds; what it must leave out is the save, which the comparison of the
      // file below proves.
      ASSERT_TRUE(app.RunQuitSequence());
      EXPECT_EQ(responder_->Messages().size(), 1u);  // once
    }
    struct stat after {};
    // For the first-run case this means the quit created no settings file either.
    ASSERT_EQ(lstat(prefFile.c_str(), &after) == 0, existed);
    if (existed) {
      // An unchanged inode rules out a new file renamed over the old one; mode and size would give
      // away a rewrite in place.
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_size, before.st_size);
    }
    // Clean up for the next case.
    for (auto& w : pf::Window::List()) w->Close();
    app_.reset();
    myglobal::MG_ResetModuleState();
    responder_.reset();  // responders nest: the old one goes first
    responder_ = std::make_unique<pf::DialogResponder>();
    // Removing an entry needs rights on its folder, not on the file, so this works for the FIFO
    // and for mode 000 alike.
    std::filesystem::remove(prefFile);
    std::filesystem::remove_all(Documents().NativePath());
    std::filesystem::create_directories(Documents().NativePath());
  }
  // Cancels the countdown, which would otherwise end the process in the middle of a later test.
  alarm(0);
}

// Two saves fail in a row, one from MP_AppClose and one from the quit. The user sees a single box,
// while the log receives a line for each.
TEST_F(AppFixture, AFailedSaveAtQuitIsLoggedAndShownOnce) {
  App& app = Start();
  app.OpenTimer.reset();
  // The preference folder's place is taken by a file: nothing can be saved there.
  const pf::FolderItem folder = prefs::PreferenceFolder::Find();
  std::filesystem::remove_all(folder.NativePath());
  WriteFile(folder, "in the way");
  // The count is taken relative to what start-up has already shown, so only boxes from the failed
  // saves are measured.
  const size_t shown = responder_->Messages().size();
  app.MP_AppClose();  // the preferences window's OK
  ASSERT_TRUE(app.RunQuitSequence());
  const auto messages = responder_->Messages();
  ASSERT_EQ(messages.size(), shown + 1);
  EXPECT_NE(messages.back().find("設定ファイルを保存できませんでした"), std::string::npos);
  EXPECT_NE(messages.back().find(prefs::kPrefFileName), std::string::npos);
  // Both failures are in the error log.
  size_t lines = 0;
  // Moving on by one byte after a match keeps find from returning the same position forever.
  for (size_t at = 0; (at = myglobal::g_ErrorLog.find("設定ファイルを保存できませんでした", at)) !=
                      std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(lines, 2u);
}

TEST_F(AppFixture, RefusedSettingsFileIsAFirstRunWithItsMessage) {
  std::string file = prefs::ComposePrefFile(StoredPref());
  // The replacement has the same seven characters in length, so the version mark is the only
  // difference from a valid file. If the mark were absent, find would give npos and replace would
  // throw, so the test cannot pass on an unaltered file.
  file.replace(file.find("ver3000"), 7, "ver4001");
  WriteFile(PrefFolder().Child(prefs::kPrefFileName), file);
  App& app = Start();
  ASSERT_EQ(responder_->Messages().size(), 1u);
  EXPECT_EQ(responder_->Messages()[0], "新規に設定ファイルを作成します");
  EXPECT_NE(app.OpenTimer, nullptr);
}

// With list saving on, the numbered list files decide which windows open, even though the start-up
// window is switched on too.
TEST_F(AppFixture, SavedListsReopenAtStartupInsteadOfTheStartupWindow) {
  prefa p = StoredPref();
  p.SDLwindowListSave = 1;
  p.Kidou_SpeedDownloadWindow = 1;
  WritePrefFile(p);
  pf::FolderItem folder = PrefFolder();
  // Only the first two names end in a plain number. The other two check that a word and a long
  // number with a suffix are passed over without an error or a window.
  for (const char* name : {"SDLlist_2", "SDLlist_7", "sdllist_abc", "SDLlist_99999999999999.bak"})
    WriteFile(folder.Child(name), "x\r");
  App& app = Start("quorvin $URL http://lost/");
  EXPECT_TRUE(app.Downloader.IsNil());  // the command-line URL goes to the newest window
  std::vector<std::string> read;
  // The first slot is empty, so null entries are skipped before the recorded numbers are gathered.
  for (auto& w : myglobal::g_DownloaderS)
    if (w)
      read.insert(read.end(), Recording(w).ListReadNumbers().begin(),
                  Recording(w).ListReadNumbers().end());
  EXPECT_EQ(read, (std::vector<std::string>{"2", "7"}));
  EXPECT_EQ(myglobal::g_DownloaderS.size(), 3u);  // no stray window for absent numbers
  // A list that was read into a window is removed from the folder; a file that did not count as a
  // list stays.
  EXPECT_FALSE(folder.Child("SDLlist_7").Exists());
  EXPECT_TRUE(folder.Child("SDLlist_99999999999999.bak").Exists());
}

// Reads in binary mode so that the comparison before and after a quit is byte for byte. A file
// that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const pf::FolderItem& file) {
  std::ifstream in(file.AbsolutePath(), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(AppFixture, LockedPreferenceFolderShowsTheErrorAsksToQuitAndStartupRunsToItsEnd) {
  prefa p = StoredPref();
  p.Kidou_SpeedDownloadWindow = 1;
  WritePrefFile(p);
  const pf::FolderItem file = PrefFolder().Child(prefs::kPrefFileName);
  const std::string bytes = ReadBytes(file);
  WriteFile(PrefFolder().Child(prefs::kAuthorizationListFileName), "http://a/\tid\tpw\r");
  // Reports every folder as locked from here on, including for the second start below; the
  // fixture's TearDown takes the test function out again.
  prefs::PreferenceFolder::SetLockTest([](const pf::FolderItem&) { return true; });

  App& app = Start("quorvin $URL http://x/1");
  // The loader's box, then the header-set reader's own.
  const std::string locked = S_ErrorText::Error_Startup();
  EXPECT_EQ(responder_->Messages(), (std::vector<std::string>{locked, locked}));
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(app.ExitCode(), 0);
  // The settings still load and every later step runs.
  ASSERT_FALSE(app.Downloader.IsNil());
  EXPECT_EQ(Recording(app.Downloader).ReceivedBatches().size(), 1u);
  EXPECT_EQ(myglobal::Pref.AuthorizationList, std::vector<std::string>{"http://a/\tid\tpw"});
  ASSERT_TRUE(myglobal::g_QuorviApiSocket);
  EXPECT_TRUE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_TRUE(myglobal::g_ClipboardTimer);
  // The quit that follows leaves the file alone.
  ASSERT_TRUE(app.RunQuitSequence());
  EXPECT_EQ(ReadBytes(file), bytes);

  // With a refused file the refusal's box comes between the two.
  app_.reset();
  myglobal::MG_ResetModuleState();
  responder_.reset();  // responders nest: the old one must go first
  responder_ = std::make_unique<pf::DialogResponder>();
  // The lock answer is still in force, so this start meets both conditions, and the order of the
  // three boxes shows where the refusal is noticed: after the first lock check and before the
  // header sets are read.
  std::string refused = prefs::ComposePrefFile(StoredPref());
  refused.replace(refused.find("ver3000"), 7, "ver4001");
  WriteFile(file, refused);
  EXPECT_TRUE(Start().QuitRequested());
  EXPECT_EQ(responder_->Messages(),
            (std::vector<std::string>{locked, "新規に設定ファイルを作成します", locked}));
}

TEST_F(AppFixture, StartupLoadsTheAuthorizationListInFileOrder) {
  WritePrefFile(StoredPref());
  WriteFile(PrefFolder().Child(prefs::kAuthorizationListFileName),
            "http://a/\tuser\tpw\r\r\rhttps://b/\t\tsecret\r\rhttp://a/\tother\tpw2\r");
  myglobal::Pref.AuthorizationList = {"left over"};  // start-up begins on a new record
  Start();
  EXPECT_EQ(myglobal::Pref.AuthorizationList,
            (std::vector<std::string>{"http://a/\tuser\tpw", "https://b/\t\tsecret",
                                      "http://a/\tother\tpw2"}));
}

// The stored width acts as the switch for all three values: with 0, the stored top of 90 and left
// of 70 are ignored as well; with 520 they all apply.
TEST_F(AppFixture, StartupWindowTakesTheStoredTopLeftAndWidthOnlyWhenAWidthIsStored) {
  struct Case {
    int width;
    bool applied;
  };
  for (const Case c : {Case{0, false}, Case{520, true}}) {
    SCOPED_TRACE(c.width);
    prefa p = StoredPref();
    p.Kidou_SpeedDownloadWindow = 1;
    p.DownloadWindowTop = 90;
    p.DownloadWindowLeft = 70;
    p.DownloadWindowWidth = c.width;
    p.DownloadWindowHeight = 450;  // never applied
    WritePrefFile(p);
    App& app = Start();
    ASSERT_FALSE(app.Downloader.IsNil());
    // A new window that no settings have touched supplies the designed position and size to
    // compare against, so the test holds no copy of those numbers.
    auto designed = DownloadWindowBase::New();
    EXPECT_TRUE(app.Downloader->Visible());
    EXPECT_EQ(app.Downloader->Top(), c.applied ? 90 : designed->Top());
    EXPECT_EQ(app.Downloader->Left(), c.applied ? 70 : designed->Left());
    EXPECT_EQ(app.Downloader->Width(), c.applied ? 520 : designed->Width());
    EXPECT_EQ(app.Downloader->Height(), designed->Height());
    EXPECT_NE(designed->Top(), 90);  // else the first case proves nothing
    // The reference window is closed here along with the application's own, so that the next case
    // starts with none open.
    for (auto& w : pf::Window::List()) w->Close();
    app_.reset();
    myglobal::MG_ResetModuleState();
  }
}

TEST_F(AppFixture, MenuReopenSkipsListsOfOpenWindows) {
  App& app = Start();
  // Drops the armed first-run timer, so the dialog cannot open during the rest of the test.
  app.OpenTimer.reset();
  myglobal::MG_OpenSingleDownloadWindow("", "");  // number 1
  myglobal::MG_OpenSingleDownloadWindow("", "");  // number 2
  // Only the first window the opener makes is marked as the run's first.
  EXPECT_TRUE(myglobal::g_DownloaderS[1]->p_FirstSetupCheck);
  EXPECT_FALSE(myglobal::g_DownloaderS[2]->p_FirstSetupCheck);
  EXPECT_TRUE(myglobal::g_FirstOpenCheckS);
  for (const char* name : {"SDLlist_1", "SDLlist_2", "SDLlist_3"})
    WriteFile(PrefFolder().Child(name), "x\r");
  // Lists 1 and 2 belong to the windows opened above, so only list 3 gets a new window, which
  // makes four slots with the empty first one. The second call finds nothing left to open and
  // returns false.
  EXPECT_TRUE(app.MP_OpenSaveDLWindowS(false));
  auto newest = myglobal::MG_NewestDownloadWindow();
  EXPECT_EQ(Recording(newest).ListReadNumbers(), std::vector<std::string>{"3"});
  EXPECT_EQ(myglobal::g_DownloaderS.size(), 4u);
  EXPECT_FALSE(app.MP_OpenSaveDLWindowS(false));
}

TEST_F(AppFixture, QuitRemovesTheRunHistoryClosesWindowsAndWritesSettings) {
  App& app = Start();
  app.OpenTimer.reset();
  myglobal::MG_OpenSingleDownloadWindow("", "");
  auto w = myglobal::MG_NewestDownloadWindow();
  // The quit has to read the width from the open window: 611 is set nowhere else, so finding it in
  // Pref afterwards shows the order was to record first and close after.
  w->SetWidth(611);
  pf::FolderItem logs = Documents().Child("Quorvin").Child("logs");
  // Start-up may have made the folder already, in which case creating it can fail although it is
  // there.
  ASSERT_TRUE(logs.CreateAsFolder() || logs.Exists());
  WriteFile(logs.Child("backuplog.txt"), "line\r");

  ASSERT_TRUE(app.RunQuitSequence());
  EXPECT_FALSE(logs.Child("backuplog.txt").Exists());
  EXPECT_EQ(pf::Window::Count(), 0);
  // The test's own reference keeps the window object reachable after it has closed, so its
  // controls can still be asked whether they exist.
  EXPECT_FALSE(w->ListBox1.Exists());
  // Closed windows leave nil entries behind; the list itself is not required to shrink.
  for (auto& e : myglobal::g_DownloaderS) EXPECT_TRUE(e.IsNil());
  EXPECT_FALSE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_TRUE(PrefFolder().Child(prefs::kPrefFileName).Exists());
  EXPECT_EQ(myglobal::Pref.DownloadWindowWidth, 611);
  EXPECT_EQ(FilesNotOwnerOnly(PrefFolder()), "");
}

TEST_F(AppFixture, SigtermRunsTheNormalQuit) {
  App& app = Start();
  app.OpenTimer.reset();
  myglobal::MG_OpenSingleDownloadWindow("", "");
  pf::FolderItem logs = Documents().Child("Quorvin").Child("logs");
  ASSERT_TRUE(logs.CreateAsFolder() || logs.Exists());
  WriteFile(logs.Child("backuplog.txt"), "line\r");
  SingleInstance instance(home_.path().toStdString() + "/q.sock");
  // This has to be in place before the signal is raised, because SIGTERM's default action would
  // end the test process. The socket lies in the temporary home, so another running instance
  // cannot be met there.
  AppLauncher::FirstInstance first(app, instance, {});

  ASSERT_EQ(std::raise(SIGTERM), 0);
  // raise returns only after the handler has run, so a quit done inside the handler would already
  // show here. The real work happens in the loop that RunUntil turns.
  EXPECT_FALSE(app.Finished());  // the handler only wakes the loop
  ASSERT_TRUE(test::RunUntil([&] { return app.Finished(); }));
  EXPECT_FALSE(logs.Child("backuplog.txt").Exists());
  EXPECT_EQ(pf::Window::Count(), 0);
  for (auto& e : myglobal::g_DownloaderS) EXPECT_TRUE(e.IsNil());
  EXPECT_TRUE(PrefFolder().Child(prefs::kPrefFileName).Exists());
}

// MP_AppClose saves the settings both here and in the course of ordinary use, so it must not stop
// the server; only the quit sequence does that.
TEST_F(AppFixture, SavingSettingsOutsideTheQuitKeepsTheLocalApiServer) {
  App& app = Start();
  app.OpenTimer.reset();
  app.MP_AppClose();  // the preferences window's OK
  EXPECT_TRUE(myglobal::g_QuorviApiSocket->IsListening());
  EXPECT_TRUE(PrefFolder().Child(prefs::kPrefFileName).Exists());
}

TEST_F(AppFixture, QuitBeforeStartupLeavesTheSettingsFileAlone) {
  // Start is bypassed on purpose: the application exists but RaiseOpen has not run, so there are
  // no loaded settings to save.
  app_ = std::make_unique<App>();
  ASSERT_TRUE(app_->RunQuitSequence());  // no server yet, no check passed
  EXPECT_FALSE(
      pf::FolderItem(prefs::PreferenceFolder::Find()).Child(prefs::kPrefFileName).Exists());
}

TEST_F(AppFixture, FirstRunDialogStoresTheChoiceAndOpensThoseWindows) {
  App& app = Start();
  // The dialog is modal: answer it from inside its loop.
  pf::Lifetime life;
  // At 50 ms this runs after the dialog's timer, which is shortened to 1 ms below, so the dialog
  // is already open. A failed ASSERT inside the lambda leaves only the lambda, not the test.
  pf::PostDelayed(life, 50, [] {
    auto dialog = StartUpPrefWindow::Open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->CheckBox4->Visible());
    dialog->CheckBox2->SetValue(true);
    dialog->PushButton1->Push();
  });
  app.OpenTimer->SetPeriod(1);
  app.OpenTimer->SetMode(pf::Timer::kSingle);
  // Two slots mean one download window. Waiting for the About window to go as well makes sure the
  // answer has been handled to its end before the values are checked.
  ASSERT_TRUE(test::RunUntil(
      [] { return myglobal::g_DownloaderS.size() == 2 && !AboutWindowBase::Open(); }));
  EXPECT_EQ(myglobal::Pref.Kidou_SpeedDownloadWindow, 1);
  EXPECT_EQ(myglobal::Pref.kidou_DropWindow, 0);
  EXPECT_FALSE(myglobal::g_DropWindowCheck[0]);
  EXPECT_FALSE(StartUpPrefWindow::Open());
}

// The menus are in the windows: a start that would show none opens the download window, and so
// does a first-run answer that opens none; a quit that ends the first-run dialog opens none.
TEST_F(AppFixture, AStartThatWouldShowNoWindowOpensTheDownloadWindow) {
  // The drop window counts as a window to show, so it alone needs no download window. With neither
  // chosen the download window opens anyway, but the stored choice of 0 is not changed to match.
  struct Case {
    const char* name;
    int download, drop;
    bool downloader;
  } cases[] = {{"neither chosen", 0, 0, true},
               {"the drop window alone", 0, 1, false},
               {"the download window", 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefa p = StoredPref();
    p.Kidou_SpeedDownloadWindow = c.download;
    p.kidou_DropWindow = c.drop;
    WritePrefFile(p);
    App& app = Start("quorvin $URL http://a/1");
    ASSERT_EQ(!app.Downloader.IsNil(), c.downloader);
    if (c.downloader) {
      EXPECT_TRUE(app.Downloader->Visible());
      ASSERT_EQ(Recording(app.Downloader).ReceivedBatches().size(), 1u);  // the command line's
      EXPECT_EQ(myglobal::g_DownloaderS.size(), 2u);
    }
    EXPECT_EQ(myglobal::g_DropWindowCheck[0], c.drop == 1);
    EXPECT_EQ(myglobal::Pref.Kidou_SpeedDownloadWindow, c.download);  // the choice stays
    for (auto& w : pf::Window::List()) w->Close();
    app_.reset();
    myglobal::MG_ResetModuleState();
    // The stored file has to go, or the first-run loop that follows would find settings and never
    // arm the dialog timer.
    PrefFolder().Child(prefs::kPrefFileName).Delete();
  }

  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "a quit ends the dialog" : "OK with nothing ticked");
    App& app = Start();
    pf::Lifetime life;
    pf::PostDelayed(life, 50, [quit, &app] {
      auto dialog = StartUpPrefWindow::Open();
      ASSERT_TRUE(dialog);
      if (quit)
        app.Quit(0);
      else
        dialog->PushButton1->Push();
    });
    app.OpenTimer->SetPeriod(1);
    app.OpenTimer->SetMode(pf::Timer::kSingle);
    // The two endings finish differently: a quit is complete when the application says so, an OK
    // when the About window has closed.
    ASSERT_TRUE(test::RunUntil([&] { return quit ? app.Finished() : !AboutWindowBase::Open(); }));
    // After a quit only the empty first slot remains; after an OK with nothing ticked there is one
    // window beside it.
    EXPECT_EQ(myglobal::g_DownloaderS.size(), quit ? 1u : 2u);
    EXPECT_EQ(myglobal::Pref.Kidou_SpeedDownloadWindow, 0);
    if (!quit) {
      EXPECT_TRUE(myglobal::MG_NewestDownloadWindow()->Visible());
    }
    for (auto& w : pf::Window::List()) w->Close();
    app_.reset();
    myglobal::MG_ResetModuleState();
    PrefFolder().Child(prefs::kPrefFileName).Delete();
  }
}

// URLs of the command line, documents, a later start's URLs and its call for a window, that
// come before the first-run answer, before the dialog or while it shows, wait for the window
// the answer opens, or for one opened for them when the answer opens none.
TEST_F(AppFixture, FirstRunKeepsUrlsAndDocumentsForTheFirstWindow) {
  for (const bool tick : {true, false}) {
    SCOPED_TRACE(tick);
    App& app = Start("quorvin $URL http://a/1,http://a/2");
    const pf::FolderItem doc = Documents().Child("list.txt");
    // The file holds two lines and each arrives as a batch of its own, unlike the command line's
    // pair, which stays together in one.
    WriteFile(doc, "http://d/1\nhttp://d/2\n");
    app.DeliverOpenDocument(doc.AbsolutePath());
    ASSERT_TRUE(app.DeliverAppleEvent("misc", "uasw", "http://u/1"));
    app.MP_BringUpDownloadWindow();
    EXPECT_EQ(myglobal::g_DownloaderS.size(), 1u);  // nothing opened yet
    pf::Lifetime life;
    pf::PostDelayed(life, 50, [tick, &app] {
      auto dialog = StartUpPrefWindow::Open();
      ASSERT_TRUE(dialog);
      // The second half of the waiting period: the dialog is now showing, and a URL or a call for
      // a window must still not open one behind it.
      ASSERT_TRUE(app.DeliverAppleEvent("misc", "uasw", "http://u/2"));
      app.MP_BringUpDownloadWindow();
      EXPECT_EQ(myglobal::g_DownloaderS.size(), 1u);
      dialog->CheckBox2->SetValue(tick);
      dialog->PushButton1->Push();
    });
    app.OpenTimer->SetPeriod(1);
    app.OpenTimer->SetMode(pf::Timer::kSingle);
    ASSERT_TRUE(
        test::RunUntil([] { return !StartUpPrefWindow::Open() && !AboutWindowBase::Open(); }));
    ASSERT_EQ(myglobal::g_DownloaderS.size(), 2u);  // one window, whoever opened it
    const auto w = myglobal::MG_NewestDownloadWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Visible());
    std::vector<std::string> texts;
    // Batches without text carry no URL and are left out, so the comparison is about the URLs and
    // their order of arrival.
    for (const auto& b : Recording(w).ReceivedBatches())
      if (!b.text.empty()) texts.push_back(b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"http://a/1\rhttp://a/2", "http://d/1", "http://d/2",
                                               "http://u/1", "http://u/2"}));
    EXPECT_EQ(myglobal::Pref.Kidou_SpeedDownloadWindow, tick ? 1 : 0);
    for (auto& window : pf::Window::List()) window->Close();
    app_.reset();
    myglobal::MG_ResetModuleState();
  }
}

}  // namespace
