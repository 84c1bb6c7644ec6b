#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "prefs/Pref.h"
#include "prefs/PrefTestFiles.h"
#include "prefs/PreferenceFolder.h"

namespace prefs_test {

// A throw-away home: HOME, XDG_CONFIG_HOME (with a user-dirs.dirs naming the documents
// folder "Docs") and a stand-in for the executable's folder, plus a lock test driven by
// the `locked` set, since tests run as root, who can write to any folder.
class TempProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path() / "prefs_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root = templ;
    home = root + "/home";
    config = home + "/.config";
    app = root + "/app";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(app);
    WriteBytes(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(app));
    prefs::PreferenceFolder::SetLockTest(
        [this](const pf::FolderItem& folder) { return locked.count(folder.NativePath()) > 0; });
    myglobal::Pref = prefa{};
  }

  void TearDown() override {
    prefs::PreferenceFolder::SetLockTest(nullptr);
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    std::filesystem::remove_all(root);
  }

  std::string prefFolder() const { return config + "/Quorvin"; }

  static unsigned Mode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  std::string root, home, config, app;
  std::set<std::string> locked;
};

}  // namespace prefs_test
