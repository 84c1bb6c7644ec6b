#pragma once

#include <string>

#include "platform/ui/ContextualMenu.h"
#include "platform/ui/TextField.h"

// The edit contextual menu of a window's text fields: Cut, Copy, Paste, Delete and Select
// All on the field of the last contextual click.
class EditCMenu : public pf::ContextualMenu {
 public:
  pf::TextField* CMEditfield = nullptr;

  void Event_Action(const std::string& itemText) override;
};

namespace myglobal {

// On a contextual click, fills `menu` with the commands that fit `field` and opens it at
// the mouse; true then (the click is handled), false for any other click.
bool MG_EditMenu(pf::TextField& field, EditCMenu& menu);

}  // namespace myglobal
