/*
 * Declares caption functions that return a std::string by value, so the caller owns its copy. They
 * store nothing themselves, which means a caption already placed in a menu does not follow a later
 * change of language; the caller has to ask again and set it anew.
 */
#pragma once

#include <string>
#include <string_view>

// Menu captions and the rows of the contextual and button menus; each takes a language code ("" =
// the user's language) and yields the translation of its key, else its built-in English text.
namespace S_Menu {

// The default argument stands only in these declarations; C++ does not allow the definitions in
// the source file to repeat it.
std::string Cut(std::string_view language = {});
std::string Copy(std::string_view language = {});
std::string Paste(std::string_view language = {});
std::string Delete(std::string_view language = {});
std::string SelAll(std::string_view language = {});
std::string PasteURLTranslation(std::string_view language = {});
std::string CloseWindow(std::string_view language = {});
std::string URLListExport(std::string_view language = {});
std::string CRCListInport(std::string_view language = {});
std::string Undo(std::string_view language = {});
std::string CopyURL(std::string_view language = {});
std::string SelectItemInfo(std::string_view language = {});
std::string SelectionItemDelete(std::string_view language = {});
std::string DeleteAll(std::string_view language = {});
std::string Preference(std::string_view language = {});
std::string OpenDownloadFolder(std::string_view language = {});
std::string NewDownloadWindow(std::string_view language = {});
std::string SaveDownloadWindow(std::string_view language = {});
std::string DropWindow(std::string_view language = {});
std::string DownloadHistory(std::string_view language = {});
std::string ErrorLog(std::string_view language = {});
std::string ScrapWindow(std::string_view language = {});
// Functions whose names start with Menu give the titles of whole menus; the others give single
// rows.
std::string MenuDownload(std::string_view language = {});
std::string MenuWindow(std::string_view language = {});
std::string MenuExtra(std::string_view language = {});
std::string SiteHomepage(std::string_view language = {});
std::string AboutQuorvin(std::string_view language = {});
std::string MenuFile(std::string_view language = {});
std::string MenuEdit(std::string_view language = {});
std::string ScriptWindow(std::string_view language = {});
std::string IndividualPreference(std::string_view language = {});
std::string URLEncode(std::string_view language = {});
std::string URLDecode(std::string_view language = {});
std::string Quit(std::string_view language = {});
// A new caption needs a declaration here and a definition whose key is "S_Menu." plus the same
// name.
std::string DownloadByBrowser(std::string_view language = {});

}  // namespace S_Menu
