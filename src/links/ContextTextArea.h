#pragma once

#include <string>
#include <string_view>

#include "platform/ui/TextArea.h"

// A multi-line text area with its own contextual menu: Cut, Copy, Paste, Delete and Select
// All as the selection, the read-only state and the clipboard allow, and, when switched on,
// "Encode URL" / "Decode URL" of the selection. The owner's ConstructContextualMenu runs
// after the items are built and decides whether the menu is shown; items that are none of
// these commands go to the owner's ContextualMenuAction.
class ContextTextArea : public pf::TextArea {
 public:
  bool URLencodeCheck = false;
  bool URLdecodeCheck = false;

  bool Event_ConstructContextualMenu(pf::MenuItem& base, int x, int y) override;
  bool Event_ContextualMenuAction(pf::MenuItem& chosen) override;

  // Form-style encoding per code point: letters, digits and "*-._" stay, the space becomes
  // "+", the rest "%XX" (one escape up to U+00FF, two up to U+FFFF, high byte first; beyond,
  // each UTF-16 unit as two escapes).
  virtual std::string URLencode(std::string_view text) const;
  // "+" to space, and "%" with two hex digits to the character of that code (U+0000 to
  // U+00FF); a "%" without two hex digits after it stays as it is.
  virtual std::string URLdecode(std::string_view text) const;
};
