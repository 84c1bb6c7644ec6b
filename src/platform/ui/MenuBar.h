#pragma once

#include <memory>
#include <string>

#include "platform/ui/MenuItem.h"

class QMenuBar;
class QMenu;
class QWidget;

namespace pf {

// The one menu model shared by the application and every window: top-level menus are the
// root's children. Each window shows it in a QMenuBar of its own over the same actions, so a
// caption or enabled state set once shows everywhere.
class MenuBar {
 public:
  MenuBar();
  virtual ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  MenuItem& Root() { return root_; }
  // Appends a top-level menu.
  MenuItem& AddMenu(const std::string& name, const std::string& text);
  // The item of that name anywhere on the bar, nullptr when none.
  MenuItem* Child(const std::string& name) { return root_.Child(name); }
  // Appends to the menu named `menuName` (e.g. "menu_File").
  MenuItem& AppendTo(const std::string& menuName, std::unique_ptr<MenuItem> item);

  // A widget for one window; the enabling pass runs before any of its menus opens.
  QMenuBar* CreateWidget(QWidget* parent);
  // The same menus for the tray icon.
  void FillMenu(QMenu& menu);

 private:
  MenuItem root_;
};

}  // namespace pf
