#pragma once

#include "platform/ui/ListBox.h"

// The list box of the queues and cookie lists. Windows apply their list commands (copy,
// paste, select all, delete) only while ForcusCheck is true.
class SelListBox : public pf::ListBox {
 public:
  bool ForcusCheck = false;

 protected:
  // The flag is set before the bound GotFocus / LostFocus run, so they see the new value.
  void Event_GotFocus() override;
  void Event_LostFocus() override;
};
