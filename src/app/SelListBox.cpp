/*
 * Mirrors keyboard focus in a flag before the base class reacts.
 */
#include "app/SelListBox.h"

void SelListBox::Event_GotFocus() {
  ForcusCheck = true;
  pf::ListBox::Event_GotFocus();
}

void SelListBox::Event_LostFocus() {
  ForcusCheck = false;
  pf::ListBox::Event_LostFocus();
}
