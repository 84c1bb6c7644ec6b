/*
 * Tracks focus in sentaku, which decides whether the field may set the state of Select All.
 */
#include "app/allEditfield.h"

#include "app/Menu.h"

allEditfield::allEditfield() {
  AddMenuHandler("menu_All", [this] { return _menu_all_Action(); });
}

void allEditfield::Event_LostFocus() {
  // Changed before the callback, so a handler that asks HasFocusFlag gets the new state.
  sentaku = false;
  if (myLostFocus) myLostFocus();
}

void allEditfield::Event_GotFocus() {
  sentaku = true;
  if (myGotFocus) myGotFocus();
}

void allEditfield::Event_EnableMenuItems() {
  // Without the focus the item stays as it is.
  if (!sentaku) return;
  if (pf::MenuItem* item = menu_All()) item->SetEnabled(!Text().empty());
}

bool allEditfield::_menu_all_Action() {
  SetSelStart(0);
  SetSelLength(static_cast<int>(Text().size()));  // bytes >= characters; the field clamps
  return false;
}
