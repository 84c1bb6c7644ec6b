/*
 * Builds the menu bar in code and finds its entries by name. The constructor runs one builder per
 * menu, and a builder adds its menu first, then fills it row by row through Add. FindMenuItem
 * looks a name up on the application's bar or on the shared one. The accessors at the end repeat
 * that lookup on each call and keep no pointer, so the names given to AddMenu and Add are the only
 * link between an entry and its accessor.
 */
#include "app/Menu.h"

#include "platform/ui/Application.h"

namespace {
using Kind = pf::MenuItem::Kind;
constexpr Kind kItem = Kind::Plain;
}  // namespace

// The menus are added in the order of these calls, File first and Extra last.
Menu::Menu() {
  Untitled0();
  Untitled2();
  Untitled3();
  Untitled4();
  Untitled5();
}

// The static pointer is weak and does not keep the bar alive. While an owner holds the bar, each
// call returns that same one; after the last owner lets go, lock() yields null and a new bar is
// built.
std::shared_ptr<Menu> Menu::Shared() {
  // Held by the application (its menu bar) rather than here, so that its widgets go before
  // the QApplication does.
  static std::weak_ptr<Menu> live;
  auto bar = live.lock();
  if (!bar) {
    bar = std::make_shared<Menu>();
    live = bar;
  }
  return bar;
}

void Menu::Add(const char* menu, const char* name, Kind kind, const char* text,
               const char* shortcut, bool autoEnable) {
  // The text is compared by content through std::string, since == on two char pointers would
  // compare addresses. A "-" row gets an empty shortcut whatever was passed.
  auto item = std::make_unique<pf::MenuItem>(name, text, std::string(text) == "-" ? "" : shortcut,
                                             autoEnable, kind);
  // The menu must already have been added under this name; ownership of the item moves with the
  // call.
  AppendTo(menu, std::move(item));
}

void Menu::Untitled0() {
  AddMenu("menu_File", "ファイル");
  Add("menu_File", "menu_URLListExport", kItem, "URLリスト書き出し...", "Cmd+S", false);
  Add("menu_File", "menu_CRCListInport", kItem, "CRC/MD5リスト読込み...", "Cmd+G", true);
  Add("menu_File", "UntitledMenu13", kItem, "-", "", false);
  Add("menu_File", "QuorvinQuit", Kind::Quit, "終了", "Cmd+Q", true);
}

void Menu::Untitled2() {
  AddMenu("menu_Edit", "編集");
  Add("menu_Edit", "EditUndo", kItem, "取り消し", "Cmd+Z", false);
  Add("menu_Edit", "UntitledMenu11", kItem, "-", "", false);
  Add("menu_Edit", "EditCut", kItem, "カット", "Cmd+X", false);
  Add("menu_Edit", "EditCopy", kItem, "コピー", "Cmd+C", false);
  // No shortcut occurs twice across the five builders; this one differs from Copy only by Shift,
  // so check all of them before adding another.
  Add("menu_Edit", "menu_urlcopy", kItem, "URLをコピー", "Cmd+Shift+C", false);
  Add("menu_Edit", "EditPaste", kItem, "ペースト", "Cmd+V", false);
  Add("menu_Edit", "EditClear", kItem, "クリア", "", false);
  Add("menu_Edit", "UntitledMenu10", kItem, "-", "", false);
  Add("menu_Edit", "menu_All", kItem, "全てを選択", "Cmd+A", false);
  Add("menu_Edit", "UntitledMenu9", kItem, "-", "", false);
  Add("menu_Edit", "menu_ItemInfo", kItem, "選択項目詳細設定...", "Cmd+I", true);
  Add("menu_Edit", "UntitledMenu8", kItem, "-", "", false);
  Add("menu_Edit", "menu_SelDel", kItem, "選択項目削除", "", false);
  Add("menu_Edit", "menu_del", kItem, "全てを削除", "", false);
  Add("menu_Edit", "UntitledMenu7", kItem, "-", "", false);
  Add("menu_Edit", "menu_Preference", Kind::Prefs, "環境設定...", "Cmd+,", false);
}

void Menu::Untitled3() {
  AddMenu("menu_Download", "ダウンロード");
  Add("menu_Download", "menu_DLfolderOpen", kItem, "ダウンロードフォルダを開く", "Cmd+O", false);
}

void Menu::Untitled4() {
  AddMenu("menu_Window", "ウインドウ");
  Add("menu_Window", "menu_DownloadWindow", kItem, "新規 ダウンロードウインドウ", "Cmd+N", false);
  Add("menu_Window", "menu_SaveDLWindowS", kItem, "保存 ダウンロードウインドウ", "Cmd+Shift+N",
      false);
  Add("menu_Window", "UntitledMenu2", kItem, "-", "", false);
  Add("menu_Window", "menu_DropWindow", kItem, "ドロップウインドウ", "Cmd+D", false);
  Add("menu_Window", "menu_ScriptWindow", kItem, "スクリプトパネル", "Cmd+F", true);
  Add("menu_Window", "menu_logwindow", kItem, "ダウンロード履歴", "Cmd+L", true);
  Add("menu_Window", "menu_Errorlog", kItem, "エラーログ", "Cmd+E", false);
  Add("menu_Window", "menu_Scrap", kItem, "スクラップウインドウ", "Cmd+B", false);
  Add("menu_Window", "UntitledMenu14", kItem, "-", "", false);
  Add("menu_Window", "menu_WindowClose", kItem, "閉じる", "Cmd+W", false);
}

void Menu::Untitled5() {
  AddMenu("menu_Extra", "エクストラ");
  Add("menu_Extra", "menu_HP", kItem, "Quorvinサイトへ", "", false);
  Add("menu_Extra", "menu_apple", Kind::About, "Quorvinについて", "", false);
}

// Once the application has a bar, only that bar is searched: a name missing there is not tried on
// the shared Menu.
pf::MenuItem* FindMenuItem(const char* name) {
  pf::Application* app = pf::Application::Instance();
  if (app && app->GetMenuBar()) return app->GetMenuBar()->Child(name);
  return Menu::Shared()->Child(name);
}

// #Name turns the function's name into the lookup key, so menu_File() calls
// FindMenuItem("menu_File"). Renaming an entry in its builder alone still compiles, but its
// accessor then no longer finds it.
#define QUORVIN_MENU_ACCESSOR(Name) \
  pf::MenuItem* Name() {            \
    return FindMenuItem(#Name);     \
  }
QUORVIN_MENU_ACCESSOR(menu_File)
QUORVIN_MENU_ACCESSOR(menu_URLListExport)
QUORVIN_MENU_ACCESSOR(menu_CRCListInport)
QUORVIN_MENU_ACCESSOR(menu_Edit)
QUORVIN_MENU_ACCESSOR(EditUndo)
QUORVIN_MENU_ACCESSOR(EditCut)
QUORVIN_MENU_ACCESSOR(EditCopy)
QUORVIN_MENU_ACCESSOR(menu_urlcopy)
QUORVIN_MENU_ACCESSOR(EditPaste)
QUORVIN_MENU_ACCESSOR(EditClear)
QUORVIN_MENU_ACCESSOR(menu_All)
QUORVIN_MENU_ACCESSOR(menu_ItemInfo)
QUORVIN_MENU_ACCESSOR(menu_SelDel)
QUORVIN_MENU_ACCESSOR(menu_del)
QUORVIN_MENU_ACCESSOR(menu_Preference)
QUORVIN_MENU_ACCESSOR(menu_Download)
QUORVIN_MENU_ACCESSOR(menu_DLfolderOpen)
QUORVIN_MENU_ACCESSOR(menu_Window)
QUORVIN_MENU_ACCESSOR(menu_DownloadWindow)
QUORVIN_MENU_ACCESSOR(menu_SaveDLWindowS)
QUORVIN_MENU_ACCESSOR(menu_DropWindow)
QUORVIN_MENU_ACCESSOR(menu_ScriptWindow)
QUORVIN_MENU_ACCESSOR(menu_logwindow)
QUORVIN_MENU_ACCESSOR(menu_Errorlog)
QUORVIN_MENU_ACCESSOR(menu_Scrap)
QUORVIN_MENU_ACCESSOR(menu_WindowClose)
QUORVIN_MENU_ACCESSOR(menu_Extra)
QUORVIN_MENU_ACCESSOR(menu_HP)
QUORVIN_MENU_ACCESSOR(menu_apple)
#undef QUORVIN_MENU_ACCESSOR
