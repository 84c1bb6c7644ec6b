/*
 * Checks where the settings are kept and how they are loaded at start and saved at close.
 * PreferenceFolder picks the folder, MP_PrefRead either takes the file found there or falls back
 * to first-run values, and MP_AppClose composes the global Pref and replaces the file. The tests
 * share that global with the code, so they reset it to prefa{} before a second load; otherwise
 * values left from the first could pass as loaded ones.
 */
#include <filesystem>

#include "prefs/PrefFile.h"
#include "prefs/PrefRead.h"
#include "prefs/PrefWrite.h"
#include "prefs/TempProfile.h"

using namespace prefs;
using prefs_test::LegacyPrefFile;
using prefs_test::Lines;
using prefs_test::ReadBytes;
using prefs_test::Replace;
using prefs_test::WriteBytes;
namespace fs = std::filesystem;

class PreferenceFolderTest : public prefs_test::TempProfile {};

TEST_F(PreferenceFolderTest, PrefBesideTheExecutableWinsOverTheConfigFolder) {
  // Neither folder exists yet, so the answer is the path where the settings would go, not one that
  // was found.
  EXPECT_EQ(PreferenceFolder::Find().NativePath(), prefFolder());
  EXPECT_FALSE(fs::exists(prefFolder()));  // finding creates nothing

  fs::create_directories(prefFolder());
  // Both folders exist from here on, so the result shows which one has priority.
  fs::create_directory(app + "/pref");
  EXPECT_EQ(PreferenceFolder::Find().NativePath(), app + "/pref");

  // Only a folder counts: a file of that name cannot hold the settings.
  fs::remove(app + "/pref");
  WriteBytes(app + "/pref", "");
  EXPECT_EQ(PreferenceFolder::Find().NativePath(), prefFolder());
}

TEST_F(PreferenceFolderTest, EnsureMakesAnOwnerOnlyFolder) {
  fs::remove_all(config);  // XDG config home itself is missing too
  EXPECT_EQ(PreferenceFolder::Ensure().NativePath(), prefFolder());
  EXPECT_EQ(Mode(prefFolder()), 0700u);

  // An existing folder loses group and other access; a read-only one stays read-only, so
  // tightening it never unlocks it.
  chmod(prefFolder().c_str(), 0755);
  PreferenceFolder::Ensure();
  EXPECT_EQ(Mode(prefFolder()), 0700u);
  // The old mode is cut down to the owner's bits: 0755 becomes 0700 and 0555 becomes 0500. Setting
  // a fixed 0700 would pass the check above but fail this one.
  chmod(prefFolder().c_str(), 0555);
  PreferenceFolder::Ensure();
  EXPECT_EQ(Mode(prefFolder()), 0500u);
  chmod(prefFolder().c_str(), 0700);
}

class PrefReadTest : public prefs_test::TempProfile {
 protected:
  // The folder has to be made first: the stream in WriteBytes creates no folders, and its failure
  // would go unnoticed.
  void PutPrefFile(const std::string& bytes) {
    fs::create_directories(prefFolder());
    WriteBytes(prefFolder() + "/Quorvin_40.pref", bytes);
  }
  std::string PrefFileOnDisk() const { return ReadBytes(prefFolder() + "/Quorvin_40.pref"); }
};

TEST_F(PrefReadTest, FirstRunOnAnEmptyProfile) {
  PrefReadResult result = MP_PrefRead(true);
  EXPECT_FALSE(result.loaded);
  // A missing file is the normal first start, so it gives no message.
  EXPECT_TRUE(result.messages.empty());
  EXPECT_FALSE(result.quitRequested);
  EXPECT_TRUE(fs::is_directory(prefFolder()));
  EXPECT_FALSE(fs::exists(prefFolder() + "/Quorvin_40.pref"));  // written only at the save

  const prefa& p = myglobal::Pref;
  // The documents folder comes from user-dirs.dirs in the temporary profile, where "$HOME/Docs"
  // stands, and the rest of the path is added to it.
  EXPECT_EQ(p.DLFolder, home + "/Docs/Quorvin/Quorvin Downloads/");
  EXPECT_TRUE(fs::is_directory(home + "/Docs/Quorvin/Quorvin Downloads"));
  EXPECT_EQ(p.UserAgent, "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)");
  EXPECT_EQ(p.Referer, "Server");
  EXPECT_EQ(p.LimitSpeed, "100");
  EXPECT_EQ(p.TimeOut, 30);
  EXPECT_EQ(p.Retry, 5);
  EXPECT_EQ(p.ReTryTimerTicks, 5000);
  EXPECT_EQ(p.DownloadBufferSize, 32.0);
  EXPECT_EQ(p.ProxyPort, 80);
  EXPECT_EQ(p.bunkatuDL, 1);
  EXPECT_EQ(p.Chofuku, 1);
  EXPECT_EQ(p.BunkatsuMaeCheck, 1);
  EXPECT_EQ(p.cURLengine, 0);
  EXPECT_EQ(p.DefaultBrowser, 0);
  EXPECT_EQ(p.CustomHeaderSelect, -1);
  EXPECT_EQ(p.Kidou_SpeedDownloadWindow, 0);  // the first-run dialog asks for it later
  EXPECT_EQ(p.DownloadSize, 0.0);

  // An existing download folder is kept; a too-old system makes the second browser default.
  myglobal::Pref = prefa{};
  MP_PrefRead(false);
  EXPECT_EQ(myglobal::Pref.DefaultBrowser, 1);
  EXPECT_EQ(myglobal::Pref.DLFolder, home + "/Docs/Quorvin/Quorvin Downloads/");
}

TEST_F(PrefReadTest, ValidFileInAnyLineEnd) {
  const std::string legacy = LegacyPrefFile();
  for (const char* end : {"\r", "\r\n", "\n"}) {
    // For a one-byte line end, end[1] is the terminating zero, so the trace shows "13,0" for CR
    // and "13,10" for CR LF.
    SCOPED_TRACE(testing::Message() << "line end " << int(end[0]) << "," << int(end[1]));
    // Replace goes on searching after the text it has put in, so turning CR into CR LF does not
    // find the new CR again and loop.
    PutPrefFile(Replace(legacy, "\r", end));
    myglobal::Pref = prefa{};
    PrefReadResult result = MP_PrefRead(true);
    EXPECT_TRUE(result.loaded);
    EXPECT_TRUE(result.messages.empty());
    const prefa& p = myglobal::Pref;
    EXPECT_EQ(p.UserAgent, "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; Trident/4.0)");
    EXPECT_EQ(p.DLFolder, "/home/user/Quorvin Downloads");  // not replaced by the default
    EXPECT_EQ(p.BunkatsuMaeCheck, 1);
    // The first run sets this to 1, so the 0 shows that first-run values are not laid over a
    // loaded file.
    EXPECT_EQ(p.Chofuku, 0);
    EXPECT_EQ(p.HTTPlink, 0);
    // The output has CR line ends whichever kind was read.
    EXPECT_EQ(ComposePrefFile(p), legacy);
  }
}

TEST_F(PrefReadTest, RefusedFilesGiveTheFirstRunAndStayOnDisk) {
  const std::string legacy = LegacyPrefFile();
  struct Case {
    std::string file;
    bool message;
  };
  const Case cases[] = {
      {Replace(legacy, "ver3000\r", "ver4001\r"), true},
      {Replace(legacy, "ver4000\r", "ver2999\r"), false},
      {"", false},
  };
  for (const Case& c : cases) {
    PutPrefFile(c.file);
    myglobal::Pref = prefa{};
    PrefReadResult result = MP_PrefRead(true);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(result.messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(result.messages[0], PrefMessage::NewSettingsFile);
    }
    EXPECT_EQ(myglobal::Pref.UserAgent.substr(0, 11), "Mozilla/4.0");
    // The refused file holds 3 here, so 0 shows that reading did not begin before the version was
    // checked.
    EXPECT_EQ(myglobal::Pref.DownloadWindowTop, 0);  // nothing of the refused file
    EXPECT_EQ(PrefFileOnDisk(), c.file);
  }
}

TEST_F(PrefReadTest, ShortFileTakesZerosAndEmptyStringsNotFirstRunValues) {
  std::vector<std::string> lines = Lines(LegacyPrefFile());
  std::string shortFile;
  for (size_t i = 0; i < 50; ++i) shortFile += lines[i] + "\n";
  PutPrefFile(shortFile);
  PrefReadResult result = MP_PrefRead(true);
  EXPECT_TRUE(result.loaded);
  EXPECT_EQ(myglobal::Pref.ScrapWindowTop, 50);
  EXPECT_EQ(myglobal::Pref.UserAgent, "");
  EXPECT_EQ(myglobal::Pref.TimeOut, 17);
  EXPECT_EQ(myglobal::Pref.DownloadBufferSize, 0.0);
}

TEST_F(PrefReadTest, LockedFolderAsksToQuitButLoadingGoesOn) {
  PutPrefFile(LegacyPrefFile());
  locked.insert(prefFolder());
  PrefReadResult result = MP_PrefRead(true);
  // The lock does not stop the load: loaded is true as well, so a caller must test quitRequested
  // separately.
  EXPECT_TRUE(result.quitRequested);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0], PrefMessage::StartupError);
  EXPECT_TRUE(result.loaded);
}

class PrefWriteTest : public PrefReadTest {};

TEST_F(PrefWriteTest, WritesOwnerOnlyAndReadsBack) {
  myglobal::Pref.UserAgent = "agent\nwith a line end";
  myglobal::Pref.AuthorizationPass = "secret";
  myglobal::Pref.CustomHeaderSelect = -1;
  ASSERT_EQ(MP_AppClose(true), PrefWriteResult::Written);
  const std::string written = PrefFileOnDisk();
  EXPECT_EQ(written, ComposePrefFile(myglobal::Pref));
  EXPECT_EQ(Mode(prefFolder() + "/Quorvin_40.pref"), 0600u);
  EXPECT_EQ(Mode(prefFolder()), 0700u);

  // Saving again replaces the file and leaves no temporary file behind.
  myglobal::Pref.TimeOut = 45;
  ASSERT_EQ(MP_AppClose(true), PrefWriteResult::Written);
  // One entry in the folder means the settings file alone; a leftover temporary file would make it
  // two.
  EXPECT_EQ(std::distance(fs::directory_iterator(prefFolder()), fs::directory_iterator()), 1);

  myglobal::Pref = prefa{};
  ASSERT_TRUE(MP_PrefRead(true).loaded);
  EXPECT_EQ(myglobal::Pref.TimeOut, 45);
  EXPECT_EQ(myglobal::Pref.UserAgent, "agentwith a line end");
  EXPECT_EQ(myglobal::Pref.AuthorizationPass, "secret");
}

TEST_F(PrefWriteTest, LeavesTheFileAloneBeforeStartUpOrWhenLocked) {
  // False means the start-up was not completed. The save must then not even create the folder, as
  // Pref may not hold loaded values yet.
  EXPECT_EQ(MP_AppClose(false), PrefWriteResult::NotOpened);
  EXPECT_FALSE(fs::exists(prefFolder()));

  PutPrefFile("old");
  locked.insert(prefFolder());
  EXPECT_EQ(MP_AppClose(true), PrefWriteResult::Locked);
  EXPECT_EQ(PrefFileOnDisk(), "old");

  // The lock is tested on the folder the rule chose: a locked "pref" beside the executable
  // counts although the config folder is free.
  locked = {app + "/pref"};
  // The folder must exist to be chosen at all; without it the rule would fall back to the config
  // folder, which is no longer locked.
  fs::create_directory(app + "/pref");
  EXPECT_EQ(MP_AppClose(true), PrefWriteResult::Locked);
  EXPECT_FALSE(fs::exists(app + "/pref/Quorvin_40.pref"));
  locked.clear();
  EXPECT_EQ(MP_AppClose(true), PrefWriteResult::Written);
  EXPECT_TRUE(fs::exists(app + "/pref/Quorvin_40.pref"));
  // PrefFileOnDisk looks in the config folder, so "old" shows that the save went to the chosen
  // folder and not to both.
  EXPECT_EQ(PrefFileOnDisk(), "old");
}
