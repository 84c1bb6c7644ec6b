#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/LocalizedString.h"
#include "app/S_ErrorText.h"
#include "app/S_Menu.h"
#include "app/S_WindowText.h"

namespace {

using Constant = std::string (*)(std::string_view);

struct Row {
  Constant constant;
  const char* builtIn;
};

// Every constant with its built-in text exactly as shipped, misspellings included.
const std::vector<Row>& Menu() {
  static const std::vector<Row> rows = {
      {S_Menu::Cut, "Cut"},
      {S_Menu::Copy, "Copy"},
      {S_Menu::Paste, "Paste"},
      {S_Menu::Delete, "Delete"},
      {S_Menu::SelAll, "Select All"},
      {S_Menu::PasteURLTranslation, "Paste & URLTranslation"},
      {S_Menu::CloseWindow, "Close Window"},
      {S_Menu::URLListExport, "Export URL List..."},
      {S_Menu::CRCListInport, "Inport CRC/MD5 List"},
      {S_Menu::Undo, "Undo"},
      {S_Menu::CopyURL, "Copy URL"},
      {S_Menu::SelectItemInfo, "Select Item Infomation"},
      {S_Menu::SelectionItemDelete, "Selection Item Delete"},
      {S_Menu::DeleteAll, "Delete All"},
      {S_Menu::Preference, "Preference..."},
      {S_Menu::OpenDownloadFolder, "Open Download Folder"},
      {S_Menu::NewDownloadWindow, "New Download Window"},
      {S_Menu::SaveDownloadWindow, "Save Download Window"},
      {S_Menu::DropWindow, "Drop Window"},
      {S_Menu::DownloadHistory, "Download History"},
      {S_Menu::ErrorLog, "Error Log"},
      {S_Menu::ScrapWindow, "Scrap Window"},
      {S_Menu::MenuDownload, "Download"},
      {S_Menu::MenuWindow, "Window"},
      {S_Menu::MenuExtra, "Extra"},
      {S_Menu::SiteHomepage, "Quorvin Homepage"},
      {S_Menu::AboutQuorvin, "About Quorvin"},
      {S_Menu::MenuFile, "File"},
      {S_Menu::MenuEdit, "Edit"},
      {S_Menu::ScriptWindow, "Script Panel"},
      {S_Menu::IndividualPreference, "Individual Preference..."},
      {S_Menu::URLEncode, "Encode URL"},
      {S_Menu::URLDecode, "Decode URL"},
      {S_Menu::Quit, "Quit"},
      {S_Menu::DownloadByBrowser, "Download by a Browser"},
  };
  return rows;
}

const std::vector<Row>& WindowText() {
  static const std::vector<Row> rows = {
      {S_WindowText::DownloadWindow_PushButton, "Download"},
      {S_WindowText::DownloadWindow_FileName, "File Name :"},
      {S_WindowText::DownloadWindow_Status, "Status"},
      {S_WindowText::DownloadWindow_AddURL, "Add"},
      {S_WindowText::DownloadWindow_SplitDL, "Split"},
      {S_WindowText::DownloadWindow_Help_DownloadInfo, "Download Infomation"},
      {S_WindowText::DownloadWindow_Help_Preference, "Preference"},
      {S_WindowText::DownloadWindow_Help_QuickMenu, "Quick Menu"},
      {S_WindowText::DownloadWindow_Help_EnterURL, "Enter URL"},
      {S_WindowText::DownloadWindow_Help_URLHistory, "URL History"},
      {S_WindowText::DownloadWindow_Help_DownloadFolderOpen, "A download folder opens."},
      {S_WindowText::DownloadWindow_Help_ScriptPanel, "Script Panel"},
      {S_WindowText::DownloadWindow_Help_Split, "Split Download"},
      {S_WindowText::DownloadWindow_Help_DownloadList, "Download List"},
      {S_WindowText::DownloadWindow_Help_AddURLField, ""},
      {S_WindowText::DownloadWindow_Help_AddURLButton, ""},
      {S_WindowText::DownloadWindow_URLImport, "URL Import"},
      {S_WindowText::DownloadWindow_LinkImport, "Link Import"},
      {S_WindowText::DownloadWindow_URLTranslation, "URL Translation"},
      {S_WindowText::DownloadWindow_URLEncode, "URL Encode"},
      {S_WindowText::DownloadWindow_URLDecode, "URL Decode"},
      {S_WindowText::DownloadWindow_CookieClear, "Cookie Clear"},
      {S_WindowText::LogWindow_DownloadHistory, "Download History"},
      {S_WindowText::LogWindow_ErrorLog, "Error Log"},
      {S_WindowText::LogWindow_Free, "Free"},
      {S_WindowText::LogWindow_Result, "Result"},
      {S_WindowText::LogWindow_URL, "URL"},
      {S_WindowText::LogWindow_FileName, "File Name"},
      {S_WindowText::LogWindow_Size, "Size"},
      {S_WindowText::LogWindow_TimeStamp, "Time"},
  };
  return rows;
}

class StringTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "QUORVIN_RESOURCES"}) {
      const char* v = std::getenv(name);
      saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
      unsetenv(name);
    }
    app::ClearTranslations();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    app::ClearTranslations();
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(StringTablesTest, BuiltInTextsWithoutTranslation) {
  for (const auto* table : {&Menu(), &WindowText()})
    for (const Row& row : *table) EXPECT_EQ(row.constant({}), row.builtIn);
  EXPECT_EQ(S_ErrorText::Error_Startup(),
            "Media are locked. Since initial setting cannot be made, it cannot start.");
}

TEST_F(StringTablesTest, EveryKeyTranslatesOnItsOwn) {
  // Constants that share a built-in text keep keys of their own.
  app::SetTranslation("xx", "S_Menu.MenuDownload", "ダウンロード");
  app::SetTranslation("xx", "S_Menu.ScriptWindow", "スクリプト");
  EXPECT_EQ(S_Menu::MenuDownload("xx"), "ダウンロード");
  EXPECT_EQ(S_WindowText::DownloadWindow_PushButton("xx"), "Download");
  EXPECT_EQ(S_Menu::ScriptWindow("xx"), "スクリプト");
  EXPECT_EQ(S_WindowText::DownloadWindow_Help_ScriptPanel("xx"), "Script Panel");
  EXPECT_EQ(S_Menu::Cut("yy"), "Cut");
}

TEST_F(StringTablesTest, UserLanguageAndBundledFiles) {
  // A folder of its own: test binaries of other trees may run this at the same time.
  std::string dir = std::filesystem::temp_directory_path() / "app_strings_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::filesystem::create_directories(dir + "/strings");
  std::ofstream(dir + "/strings/ja.txt")
      << "S_Menu.Cut\t切り取り\n"
      << "broken line without tab\n"
      << "S_ErrorText.Error_Startup\t起動できません。\\rロック\n";
  setenv("QUORVIN_RESOURCES", dir.c_str(), 1);
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(app::UserLanguage(), "ja");
  EXPECT_EQ(S_Menu::Cut(), "切り取り");
  EXPECT_EQ(S_Menu::Copy(), "Copy");
  EXPECT_EQ(S_ErrorText::Error_Startup(), "起動できません。\rロック");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(app::UserLanguage(), "");
  EXPECT_EQ(S_Menu::Cut(), "Cut");
  std::filesystem::remove_all(dir);
}

}  // namespace
