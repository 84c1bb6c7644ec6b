/*
 * Supplies the texts of the download and log windows by passing a key, an English text and the
 * caller's language code to app::LocalizedString. Each key is "S_WindowText." followed by the
 * function's name, and that name starts with the window it serves. The functions share no state
 * and can be called in any order.
 */
#include "app/S_WindowText.h"

#include "app/LocalizedString.h"

namespace S_WindowText {

std::string DownloadWindow_PushButton(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_PushButton", "Download", language);
}

// The space and colon are part of the text, so a translation has to include its own punctuation.
// LogWindow_FileName, a column heading, has neither and uses another key.
std::string DownloadWindow_FileName(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_FileName", "File Name :", language);
}

std::string DownloadWindow_Status(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Status", "Status", language);
}

std::string DownloadWindow_AddURL(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_AddURL", "Add", language);
}

// This is the short caption; DownloadWindow_Help_Split holds the longer wording under a key of its
// own, so the two are translated separately.
std::string DownloadWindow_SplitDL(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_SplitDL", "Split", language);
}

std::string DownloadWindow_Help_DownloadInfo(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_DownloadInfo",
                              "Download Infomation", language);
}

std::string DownloadWindow_Help_Preference(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_Preference", "Preference",
                              language);
}

std::string DownloadWindow_Help_QuickMenu(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_QuickMenu", "Quick Menu", language);
}

std::string DownloadWindow_Help_EnterURL(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_EnterURL", "Enter URL", language);
}

std::string DownloadWindow_Help_URLHistory(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_URLHistory", "URL History",
                              language);
}

std::string DownloadWindow_Help_DownloadFolderOpen(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_DownloadFolderOpen",
                              "A download folder opens.", language);
}

std::string DownloadWindow_Help_ScriptPanel(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_ScriptPanel", "Script Panel",
                              language);
}

std::string DownloadWindow_Help_Split(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_Split", "Split Download", language);
}

std::string DownloadWindow_Help_DownloadList(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_DownloadList", "Download List",
                              language);
}

std::string DownloadWindow_Help_AddURLField(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_AddURLField", "", language);
}

std::string DownloadWindow_Help_AddURLButton(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_AddURLButton", "", language);
}

std::string DownloadWindow_URLImport(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_URLImport", "URL Import", language);
}

std::string DownloadWindow_LinkImport(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_LinkImport", "Link Import", language);
}

// The adjacent literals join into one string with nothing put between them, so the space at the
// end of each piece is needed: without it the text would read "theaddress". A comma between the
// pieces would turn them into separate arguments.
std::string DownloadWindow_Help_NoBrowserURL(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_Help_NoBrowserURL",
                              "Not on Linux: no web browser here tells other programs the "
                              "address of the page it shows",
                              language);
}

// S_Menu::PasteURLTranslation repeats these words inside a longer caption under its own key, so a
// new wording has to be made there too.
std::string DownloadWindow_URLTranslation(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_URLTranslation", "URL Translation",
                              language);
}

std::string DownloadWindow_URLEncode(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_URLEncode", "URL Encode", language);
}

std::string DownloadWindow_URLDecode(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_URLDecode", "URL Decode", language);
}

std::string DownloadWindow_CookieClear(std::string_view language) {
  return app::LocalizedString("S_WindowText.DownloadWindow_CookieClear", "Cookie Clear", language);
}

// This and the next two texts follow the page order of the log window: page 0 the history, page 1
// the error log, page 2 free text.
std::string LogWindow_DownloadHistory(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_DownloadHistory", "Download History",
                              language);
}

std::string LogWindow_ErrorLog(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_ErrorLog", "Error Log", language);
}

std::string LogWindow_Free(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_Free", "Free", language);
}

// From here on the texts follow the column order of the history list: result, URL, file name,
// size, time. The list's sixth column, the comment, has no text in this set.
std::string LogWindow_Result(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_Result", "Result", language);
}

std::string LogWindow_URL(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_URL", "URL", language);
}

std::string LogWindow_FileName(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_FileName", "File Name", language);
}

// Size comes before time in the columns, but LogWindowBase::MP_LogList takes time before size.
// Both are strings there, so the compiler does not notice when they are swapped.
std::string LogWindow_Size(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_Size", "Size", language);
}

// The key ends in TimeStamp although the heading reads "Time"; translations are found by the key.
std::string LogWindow_TimeStamp(std::string_view language) {
  return app::LocalizedString("S_WindowText.LogWindow_TimeStamp", "Time", language);
}

}  // namespace S_WindowText
