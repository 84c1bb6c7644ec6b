/*
 * Forwards the open and close events to the bound functions.
 */
#include "app/win_window.h"

void win_window::Event_Open() {
  if (Opened) Opened();
}

bool win_window::Event_CancelClose(bool quitting) {
  return CancelClose ? CancelClose(quitting) : false;
}
