#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/myglobal.h"
#include "platform/ui/Window.h"
#include "prefs/Pref.h"
#include "prefs/PreferenceFolder.h"

namespace app_test {

// A throw-away home (HOME, XDG_CONFIG_HOME with a documents folder "Docs", a stand-in for
// the executable's folder), fresh settings and module state, and no window left open.
class ServicesProfile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = std::filesystem::temp_directory_path() / "app_services.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root = templ;
    home = root + "/home";
    docs = home + "/Docs";
    const std::string config = home + "/.config";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(root + "/app");
    Write(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem(root + "/app"));
    myglobal::Pref = prefa{};
    myglobal::MG_ResetModuleState();
    myglobal::CL = "\r";
  }

  void TearDown() override {
    while (pf::Window::Count() > 0) pf::Window::At(0)->Close();
    myglobal::MG_ResetModuleState();
    prefs::PreferenceFolder::SetApplicationFolder(pf::FolderItem());
    std::filesystem::remove_all(root);
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string root, home, docs;
};

}  // namespace app_test
