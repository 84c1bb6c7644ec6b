/*
 * Supplies menu captions by handing a key, an English text and the caller's language code to
 * app::LocalizedString and returning what it yields. Each key is "S_Menu." followed by the
 * function's own name, so SelAll uses "S_Menu.SelAll". The functions keep no state and do not
 * depend on one another, so they can be called in any order.
 */
#include "app/S_Menu.h"

#include "app/LocalizedString.h"

namespace S_Menu {

// The key ties this caption to its translations: if it changes here alone, they are no longer
// found and the English text is used. Rewording the English text leaves existing translations as
// they are.
std::string Cut(std::string_view language) {
  return app::LocalizedString("S_Menu.Cut", "Cut", language);
}

std::string Copy(std::string_view language) {
  return app::LocalizedString("S_Menu.Copy", "Copy", language);
}

std::string Paste(std::string_view language) {
  return app::LocalizedString("S_Menu.Paste", "Paste", language);
}

std::string Delete(std::string_view language) {
  return app::LocalizedString("S_Menu.Delete", "Delete", language);
}

// The key follows the short function name, not the caption, which is spelled out in full.
std::string SelAll(std::string_view language) {
  return app::LocalizedString("S_Menu.SelAll", "Select All", language);
}

std::string PasteURLTranslation(std::string_view language) {
  return app::LocalizedString("S_Menu.PasteURLTranslation", "Paste & URLTranslation", language);
}

std::string CloseWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.CloseWindow", "Close Window", language);
}

std::string URLListExport(std::string_view language) {
  return app::LocalizedString("S_Menu.URLListExport", "Export URL List...", language);
}

std::string CRCListInport(std::string_view language) {
  return app::LocalizedString("S_Menu.CRCListInport", "Inport CRC/MD5 List", language);
}

std::string Undo(std::string_view language) {
  return app::LocalizedString("S_Menu.Undo", "Undo", language);
}

std::string CopyURL(std::string_view language) {
  return app::LocalizedString("S_Menu.CopyURL", "Copy URL", language);
}

std::string SelectItemInfo(std::string_view language) {
  return app::LocalizedString("S_Menu.SelectItemInfo", "Select Item Infomation", language);
}

std::string SelectionItemDelete(std::string_view language) {
  return app::LocalizedString("S_Menu.SelectionItemDelete", "Selection Item Delete", language);
}

std::string DeleteAll(std::string_view language) {
  return app::LocalizedString("S_Menu.DeleteAll", "Delete All", language);
}

// The three dots belong to the text, so a translation has to bring its own.
// S_WindowText::DownloadWindow_Help_Preference has the same word without them, under a separate
// key.
std::string Preference(std::string_view language) {
  return app::LocalizedString("S_Menu.Preference", "Preference...", language);
}

std::string OpenDownloadFolder(std::string_view language) {
  return app::LocalizedString("S_Menu.OpenDownloadFolder", "Open Download Folder", language);
}

std::string NewDownloadWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.NewDownloadWindow", "New Download Window", language);
}

std::string SaveDownloadWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.SaveDownloadWindow", "Save Download Window", language);
}

std::string DropWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.DropWindow", "Drop Window", language);
}

// S_WindowText::LogWindow_DownloadHistory has the same English text under its own key, so the menu
// row and the log window can be translated differently; a change of wording has to be made in both
// places.
std::string DownloadHistory(std::string_view language) {
  return app::LocalizedString("S_Menu.DownloadHistory", "Download History", language);
}

std::string ErrorLog(std::string_view language) {
  return app::LocalizedString("S_Menu.ErrorLog", "Error Log", language);
}

std::string ScrapWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.ScrapWindow", "Scrap Window", language);
}

// The "Menu" prefix is part of the key but not of the caption: "S_Menu.MenuDownload" falls back to
// plain "Download". The Window, Extra, File and Edit titles follow the same pattern.
std::string MenuDownload(std::string_view language) {
  return app::LocalizedString("S_Menu.MenuDownload", "Download", language);
}

std::string MenuWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.MenuWindow", "Window", language);
}

std::string MenuExtra(std::string_view language) {
  return app::LocalizedString("S_Menu.MenuExtra", "Extra", language);
}

std::string SiteHomepage(std::string_view language) {
  return app::LocalizedString("S_Menu.SiteHomepage", "Quorvin Homepage", language);
}

std::string AboutQuorvin(std::string_view language) {
  return app::LocalizedString("S_Menu.AboutQuorvin", "About Quorvin", language);
}

std::string MenuFile(std::string_view language) {
  return app::LocalizedString("S_Menu.MenuFile", "File", language);
}

std::string MenuEdit(std::string_view language) {
  return app::LocalizedString("S_Menu.MenuEdit", "Edit", language);
}

// The key says ScriptWindow while the caption says "Script Panel"; search for the key, not the
// caption, when looking for its translations.
std::string ScriptWindow(std::string_view language) {
  return app::LocalizedString("S_Menu.ScriptWindow", "Script Panel", language);
}

// This has its own key beside S_Menu.Preference, so translating one does not translate the other.
std::string IndividualPreference(std::string_view language) {
  return app::LocalizedString("S_Menu.IndividualPreference", "Individual Preference...", language);
}

// The word order differs from "URL Encode" in S_WindowText::DownloadWindow_URLEncode; the two are
// separate texts with separate keys, as are the two decode captions.
std::string URLEncode(std::string_view language) {
  return app::LocalizedString("S_Menu.URLEncode", "Encode URL", language);
}

std::string URLDecode(std::string_view language) {
  return app::LocalizedString("S_Menu.URLDecode", "Decode URL", language);
}

std::string Quit(std::string_view language) {
  return app::LocalizedString("S_Menu.Quit", "Quit", language);
}

std::string DownloadByBrowser(std::string_view language) {
  return app::LocalizedString("S_Menu.DownloadByBrowser", "Download by a Browser", language);
}

}  // namespace S_Menu
