/*
 * Builds an edit menu for a text field on a contextual click and carries out the chosen row on
 * that field. MG_EditMenu fills the rows, stores the field in the menu and pops it up;
 * Event_Action then finds the command by comparing the row's text with the same S_Menu strings.
 * The menu holds a bare pointer, so the field must still exist when a choice is handled.
 */
#include "app/EditCMenu.h"

#include "app/S_Menu.h"
#include "platform/ui/Desktop.h"

void EditCMenu::Event_Action(const std::string& itemText) {
  if (!CMEditfield) return;
  pf::TextField& f = *CMEditfield;
  // Compared byte for byte, in this order, as the rows were built.
  if (itemText == S_Menu::Copy()) {
    pf::SetClipboardText(f.SelLength() > 0 ? f.SelText() : f.Text());
  } else if (itemText == S_Menu::Cut()) {
    // Copied before the selection is emptied, or the text would be lost.
    pf::SetClipboardText(f.SelText());
    f.SetSelText("");
  } else if (itemText == S_Menu::Paste()) {
    f.Paste(pf::ClipboardText());  // as the Edit menu's: pasted lines stay apart
    f.SetSelStart(static_cast<int>(f.Text().size()));  // the field clamps to its end
  } else if (itemText == S_Menu::Delete()) {
    if (!f.ReadOnly()) f.SetSelText("");
  } else if (itemText == S_Menu::SelAll()) {
    f.SetSelStart(0);
    f.SetSelLength(static_cast<int>(f.Text().size()));
  }
  pf::ContextualMenu::Event_Action(itemText);
}

namespace myglobal {

bool MG_EditMenu(pf::TextField& field, EditCMenu& menu) {
  if (!pf::IsContextualClick()) return false;
  menu.DeleteAllRows();
  // Stays false when no command precedes Select All, so the menu does not begin with a separator.
  bool separatorWanted = false;
  if (field.SelLength() >= 1) {
    if (!field.ReadOnly()) menu.AddRow(S_Menu::Cut());
    menu.AddRow(S_Menu::Copy());
    separatorWanted = true;
  }
  if (!field.ReadOnly()) {
    if (pf::ClipboardHasText()) {
      menu.AddRow(S_Menu::Paste());
      separatorWanted = true;
    }
    if (field.SelLength() > 0) {
      menu.AddRow(S_Menu::Delete());
      separatorWanted = true;
    }
  }
  if (!field.Text().empty()) {
    if (separatorWanted) menu.AddSeparator();
    menu.AddRow(S_Menu::SelAll());
  }
  // Set before the menu opens, since Event_Action does nothing without a field.
  menu.CMEditfield = &field;
  menu.Popup();
  return true;
}

}  // namespace myglobal
