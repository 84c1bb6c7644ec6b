/*
 * Each test builds a temporary tree with a program folder and a data folder, points the lookup at
 * it and checks where scripts would be kept. An existing "Script" folder beside the program
 * decides the choice.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "scripts/ScriptFolder.h"

namespace {

namespace fs = std::filesystem;

// The script folder beside a portable copy, and in the user's data folder otherwise.
class ScriptFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string templ = fs::temp_directory_path() / "script_folder.XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    fs::create_directories(root_ / "app");
    const char* old = getenv("XDG_DATA_HOME");
    // Copied now, because the setenv below may invalidate the pointer that getenv returned.
    oldData_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ScriptFolder::SetApplicationFolder(pf::FolderItem((root_ / "app").string()));
  }
  void TearDown() override {
    ScriptFolder::SetApplicationFolder(pf::FolderItem());
    if (oldData_)
      setenv("XDG_DATA_HOME", oldData_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(root_);
  }
  fs::path root_;
  std::optional<std::string> oldData_;
};

TEST_F(ScriptFolderTest, InstalledProgramKeepsScriptsInTheDataFolderOwnerOnly) {
  EXPECT_EQ(ScriptFolder::Find().NativePath(), (root_ / "data/Quorvin/Script").string());
  const pf::FolderItem kind = ScriptFolder::Ensure(ScriptFolder::kURLTranslation);
  ASSERT_FALSE(kind.IsNil());
  EXPECT_EQ(kind.NativePath(), (root_ / "data/Quorvin/Script/URLTranslation").string());
  struct stat st {};
  ASSERT_EQ(stat((root_ / "data/Quorvin/Script").c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A folder created here would turn the next lookup into the portable case.
  EXPECT_FALSE(fs::exists(root_ / "app/Script"));
}

TEST_F(ScriptFolderTest, PortableCopyKeepsScriptsBesideTheProgram) {
  fs::create_directories(root_ / "app/Script");
  EXPECT_EQ(ScriptFolder::Ensure(ScriptFolder::kReferer).NativePath(),
            (root_ / "app/Script/Referer").string());
  EXPECT_FALSE(fs::exists(root_ / "data/Quorvin"));
}

}  // namespace
