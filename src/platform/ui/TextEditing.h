#pragma once

#include <functional>

namespace pf {

class CommandTarget;
class MenuBar;

// The Edit menu's commands as a text field or text area serves them while it has the focus:
// Cut, Copy, Paste, Clear and Select All (items "EditCut", "EditCopy", "EditPaste",
// "EditClear", "menu_All"), from the menu and from their keys.
struct TextEditing {
  std::function<bool()> readOnly;
  std::function<bool()> hasSelection;
  std::function<bool()> hasText;
  std::function<void()> cut;
  std::function<void()> copy;
  std::function<void()> paste;
  std::function<void()> clear;
  std::function<void()> selectAll;

  // Binds the commands the control has no handler for; each answers true, so the window
  // does not act too.
  void Serve(CommandTarget& control) const;
  // Enables the items the control can carry out now.
  void Enable(MenuBar& bar) const;
};

}  // namespace pf
