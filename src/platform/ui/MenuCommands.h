#pragma once

#include <string>

class QKeyEvent;

namespace pf {

class MenuBar;
class MenuItem;

// The menu bar the enabling pass and shortcuts work on: the front window's, else the
// application's; nullptr when neither has one.
MenuBar* CurrentMenuBar();

// Sets every item of the current bar to its AutoEnable state, then lets the application,
// the front window and the focused control enable items, in that order (the most specific
// has the last word). Runs before a menu opens and before a shortcut.
void RunEnablingPass();

// Offers the command to the focused control, the front window and the application; the
// first handler answering true ends the chain. A Quit item nobody handles quits. Returns
// whether any handler was bound.
bool RunMenuCommand(MenuItem& item);
bool RunMenuCommand(const std::string& itemName);

// Runs the item whose shortcut `e` is, after an enabling pass, when it is enabled; true when
// the key was used. Called for key presses in the application's windows.
bool RunMenuShortcut(const QKeyEvent& e);

// Watches key presses of the whole application for menu shortcuts (idempotent).
void InstallMenuShortcuts();

}  // namespace pf
