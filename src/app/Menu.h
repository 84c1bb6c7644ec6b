#pragma once

#include <memory>

#include "platform/ui/MenuBar.h"
#include "platform/ui/MenuItem.h"

// The one menu bar of the application and every download window: File, Edit, Download,
// Window and Extra, built in code with their Japanese built-in captions.
class Menu : public pf::MenuBar {
 public:
  Menu();

  // The single instance, built on the first call; its owner (the application, which shows
  // it as its menu bar) keeps it alive.
  static std::shared_ptr<Menu> Shared();

 private:
  void Untitled0();  // File
  void Untitled2();  // Edit
  void Untitled3();  // Download
  void Untitled4();  // Window
  void Untitled5();  // Extra
  void Add(const char* menu, const char* name, pf::MenuItem::Kind kind, const char* text,
           const char* shortcut, bool autoEnable);
};

// The item accessors: the item of that name on the application's menu bar (the shared
// Menu while no application has one), nullptr when absent.
pf::MenuItem* menu_File();
pf::MenuItem* menu_URLListExport();
pf::MenuItem* menu_CRCListInport();
pf::MenuItem* menu_Edit();
pf::MenuItem* EditUndo();
pf::MenuItem* EditCut();
pf::MenuItem* EditCopy();
pf::MenuItem* menu_urlcopy();
pf::MenuItem* EditPaste();
pf::MenuItem* EditClear();
pf::MenuItem* menu_All();
pf::MenuItem* menu_ItemInfo();
pf::MenuItem* menu_SelDel();
pf::MenuItem* menu_del();
pf::MenuItem* menu_Preference();
pf::MenuItem* menu_Download();
pf::MenuItem* menu_DLfolderOpen();
pf::MenuItem* menu_Window();
pf::MenuItem* menu_DownloadWindow();
pf::MenuItem* menu_SaveDLWindowS();
pf::MenuItem* menu_DropWindow();
pf::MenuItem* menu_ScriptWindow();
pf::MenuItem* menu_logwindow();
pf::MenuItem* menu_Errorlog();
pf::MenuItem* menu_Scrap();
pf::MenuItem* menu_WindowClose();
pf::MenuItem* menu_Extra();
pf::MenuItem* menu_HP();
pf::MenuItem* menu_apple();

// Finds a named item the way the accessors do.
pf::MenuItem* FindMenuItem(const char* name);
