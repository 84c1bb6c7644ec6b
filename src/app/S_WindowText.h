#pragma once

#include <string>
#include <string_view>

// Captions, help tags, tab titles and column headings of the download and log windows; each takes a
// language code ("" = the user's language) and yields the translation of its key, else its built-in
// English text.
namespace S_WindowText {

std::string DownloadWindow_PushButton(std::string_view language = {});
std::string DownloadWindow_FileName(std::string_view language = {});
std::string DownloadWindow_Status(std::string_view language = {});
std::string DownloadWindow_AddURL(std::string_view language = {});
std::string DownloadWindow_SplitDL(std::string_view language = {});
std::string DownloadWindow_Help_DownloadInfo(std::string_view language = {});
std::string DownloadWindow_Help_Preference(std::string_view language = {});
std::string DownloadWindow_Help_QuickMenu(std::string_view language = {});
std::string DownloadWindow_Help_EnterURL(std::string_view language = {});
std::string DownloadWindow_Help_URLHistory(std::string_view language = {});
std::string DownloadWindow_Help_DownloadFolderOpen(std::string_view language = {});
std::string DownloadWindow_Help_ScriptPanel(std::string_view language = {});
std::string DownloadWindow_Help_Split(std::string_view language = {});
std::string DownloadWindow_Help_DownloadList(std::string_view language = {});
std::string DownloadWindow_Help_AddURLField(std::string_view language = {});
std::string DownloadWindow_Help_AddURLButton(std::string_view language = {});
std::string DownloadWindow_URLImport(std::string_view language = {});
std::string DownloadWindow_LinkImport(std::string_view language = {});
// Why "URL Import" and "Link Import" are dimmed: no browser here tells its page's address.
std::string DownloadWindow_Help_NoBrowserURL(std::string_view language = {});
std::string DownloadWindow_URLTranslation(std::string_view language = {});
std::string DownloadWindow_URLEncode(std::string_view language = {});
std::string DownloadWindow_URLDecode(std::string_view language = {});
std::string DownloadWindow_CookieClear(std::string_view language = {});
std::string LogWindow_DownloadHistory(std::string_view language = {});
std::string LogWindow_ErrorLog(std::string_view language = {});
std::string LogWindow_Free(std::string_view language = {});
std::string LogWindow_Result(std::string_view language = {});
std::string LogWindow_URL(std::string_view language = {});
std::string LogWindow_FileName(std::string_view language = {});
std::string LogWindow_Size(std::string_view language = {});
std::string LogWindow_TimeStamp(std::string_view language = {});

}  // namespace S_WindowText
