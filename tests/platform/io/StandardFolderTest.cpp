/*
 * Checks which path each StandardFolder call returns as the environment, the user-dirs.dirs file
 * and the folders on disk change. The fixture saves the variables and points HOME at an empty
 * temporary folder, and the tests then change one input at a time and ask again. The calls must
 * therefore read the current state each time and not keep their first answer.
 */
#include "platform/io/StandardFolder.h"

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/io/TempFolder.h"

namespace {

using pf::FolderItem;
using pf::StandardFolder;

// Points HOME and the XDG variables at a temporary home; restores them afterwards.
class StandardFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "QUORVIN_RESOURCES", "QUORVIN_SOURCE_DIR", "TMPDIR"}) {
      const char* v = getenv(name);
      // Unset and empty are different states, so a missing variable is stored as no value and
      // removed again in TearDown.
      saved_[name] = v ? std::optional<std::string>(v) : std::nullopt;
    }
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void WriteUserDirs(const std::string& configHome, const std::string& text) {
    FolderItem(configHome).CreateAsFolderRecursive();
    WriteBytes(configHome + "/user-dirs.dirs", text);
  }

  // As a member it exists before SetUp and outlives TearDown, so HOME does not point at a deleted
  // folder while a test runs.
  TempFolder home_;
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(StandardFolderTest, PreferencesFollowXdgConfigHome) {
  EXPECT_EQ(StandardFolder::UserHome().NativePath(), home_.path());
  EXPECT_EQ(StandardFolder::Preferences().NativePath(), home_ / ".config");
  setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  EXPECT_EQ(StandardFolder::Preferences().NativePath(), home_ / "cfg");
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored, as XDG says
  EXPECT_EQ(StandardFolder::Preferences().NativePath(), home_ / ".config");
}

TEST_F(StandardFolderTest, DocumentsReadUserDirs) {
  // No user-dirs.dirs exists yet, so this is the default.
  EXPECT_EQ(StandardFolder::Documents().NativePath(), home_ / "Documents");

  // The first three cases are accepted, the third turning \" into a plain quote. The last two fall
  // back to the default: one value is relative, and "$HOMEX" is another variable, not HOME
  // followed by an X.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n",
       home_ / "文書"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My\\\"Docs\"\n", home_ / "My\"Docs"},
      {"XDG_DOCUMENTS_DIR=relative\n", home_ / "Documents"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEX/d\"\n", home_ / "Documents"},
  };
  for (const Case& c : cases) {
    WriteUserDirs(home_ / ".config", c.text);
    EXPECT_EQ(StandardFolder::Documents().NativePath(), c.expected) << c.text;
  }

  setenv("XDG_CONFIG_HOME", (home_ / "cfg").c_str(), 1);
  WriteUserDirs(home_ / "cfg", "XDG_DOCUMENTS_DIR=\"$HOME/FromCfg\"\n");
  // The file in .config is still there from the last case and would give "Documents", so this
  // shows that the configured folder is the one read.
  EXPECT_EQ(StandardFolder::Documents().NativePath(), home_ / "FromCfg");
}

TEST_F(StandardFolderTest, ApplicationResourcesAndTemporary) {
  FolderItem app = StandardFolder::ApplicationFolder();
  // Looks for the test program by name in its own folder, so renaming that program breaks this
  // check.
  EXPECT_TRUE(app.Child("test_pf_io").Exists()) << app.NativePath();

  // The override wins when it exists; otherwise the source tree's folder is found.
  FolderItem(home_ / "src/resources").CreateAsFolderRecursive();
  setenv("QUORVIN_SOURCE_DIR", (home_ / "src").c_str(), 1);
  setenv("QUORVIN_RESOURCES", home_.path().c_str(), 1);
  EXPECT_EQ(StandardFolder::Resources().NativePath(), home_.path());
  setenv("QUORVIN_RESOURCES", (home_ / "missing").c_str(), 1);
  // The override names a folder that does not exist, so it is passed over.
  EXPECT_EQ(StandardFolder::Resources().NativePath(), home_ / "src/resources");

  setenv("TMPDIR", home_.path().c_str(), 1);
  EXPECT_EQ(StandardFolder::Temporary().NativePath(), home_.path());
  unsetenv("TMPDIR");
  EXPECT_EQ(StandardFolder::Temporary().NativePath(), "/tmp");
}

}  // namespace
