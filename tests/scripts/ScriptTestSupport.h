#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/myglobal.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"
#include "scripts/ScriptFolder.h"

namespace scripts_test {

// A throw-away application folder (holding "Script" and "pref"), a fresh settings record
// with the error log on, and the error log emptied.
class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path() / "scripts_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root = templ;
    app = root + "/app";
    std::filesystem::create_directories(app + "/Script");
    std::filesystem::create_directories(app + "/pref");  // never the real home's settings
    ScriptFolder::SetApplicationFolder(pf::FolderItem(app));
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(app));
    myglobal::MG_ResetModuleState();
    myglobal::CL = "\r";
    myglobal::Pref = prefa{};
    myglobal::Pref.ErrorLogCheck = 1;
  }

  void TearDown() override {
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    myglobal::MG_ResetModuleState();
    myglobal::Pref = prefa{};
    std::filesystem::remove_all(root);
  }

  static void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::string scriptPath(const std::string& kind, const std::string& name) const {
    return app + "/Script/" + kind + "/" + name;
  }

  // The messages of the error-log lines, without their time stamps.
  static std::vector<std::string> ErrorLogMessages() {
    std::vector<std::string> messages;
    const std::string& log = myglobal::g_ErrorLog;
    size_t start = 0;
    for (size_t end = log.find('\r'); end != std::string::npos; end = log.find('\r', start)) {
      const std::string line = log.substr(start, end - start);
      const size_t gap = line.find("  ");
      messages.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
      start = end + 1;
    }
    return messages;
  }

  std::string root, app;
};

}  // namespace scripts_test
