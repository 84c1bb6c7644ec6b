/*
 * Builds the text area's contextual menu and carries out the command chosen from it. Both halves
 * identify a command by its S_Menu text, so a row must be added and compared with the same S_Menu
 * call. The two URL commands replace the selection with the result of the virtual URLencode or
 * URLdecode, so a subclass can change the conversion without touching the menu.
 */
#include "links/ContextTextArea.h"

#include <limits>

#include "app/S_Menu.h"
#include "platform/text/Utf8.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuItem.h"

namespace {

constexpr std::string_view kHex = "0123456789ABCDEF";

void Escape(std::string& out, unsigned byte) {
  out.push_back('%');
  out.push_back(kHex[(byte >> 4) & 0xF]);
  out.push_back(kHex[byte & 0xF]);
}

// A unit above 0xFF gives its high byte first: U+3042 becomes "%30%42", while U+00E9 is the single
// "%E9".
void EscapeUnit(std::string& out, unsigned unit) {
  if (unit > 0xFF) Escape(out, unit >> 8);
  Escape(out, unit & 0xFF);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ContextTextArea::Event_ConstructContextualMenu(pf::MenuItem& base, int x, int y) {
  bool added = false;
  const bool selection = SelLength() > 0;
  if (selection) {
    if (!ReadOnly()) base.AddRow(S_Menu::Cut());
    base.AddRow(S_Menu::Copy());
    added = true;
  }
  if (!ReadOnly()) {
    if (pf::ClipboardHasText()) {
      base.AddRow(S_Menu::Paste());
      added = true;
    }
    if (selection) {
      base.AddRow(S_Menu::Delete());
      added = true;
    }
  }
  if (!Text().empty()) {
    // The separator is added only below earlier rows, so the menu never begins with one.
    if (added) base.AddRow("-");
    base.AddRow(S_Menu::SelAll());
    added = true;
  }
  if (selection) {
    if (added && (URLencodeCheck || URLdecodeCheck)) base.AddRow("-");
    if (URLencodeCheck) base.AddRow(S_Menu::URLEncode());
    if (URLdecodeCheck) base.AddRow(S_Menu::URLDecode());
  }
  // The test for a handler comes first because calling an empty std::function throws; with no
  // handler set the answer is false.
  return ConstructContextualMenu && ConstructContextualMenu(base, x, y);
}

bool ContextTextArea::Event_ContextualMenuAction(pf::MenuItem& chosen) {
  const std::string& item = chosen.Text();
  if (item == S_Menu::Copy()) {
    pf::SetClipboardText(SelLength() > 0 ? SelText() : Text());
  } else if (item == S_Menu::Cut()) {
    pf::SetClipboardText(SelText());
    SetSelText("");
  } else if (item == S_Menu::Paste()) {
    SetSelText(pf::ClipboardText());
  } else if (item == S_Menu::Delete()) {
    if (!ReadOnly()) SetSelText("");
  } else if (item == S_Menu::SelAll()) {
    SetSelStart(0);
    // The largest int stands for "to the end", so the text's length need not be counted.
    SetSelLength(std::numeric_limits<int>::max());
  } else if (item == S_Menu::URLEncode()) {
    SetSelText(URLencode(SelText()));
  } else if (item == S_Menu::URLDecode()) {
    SetSelText(URLdecode(SelText()));
  } else {
    return ContextualMenuAction && ContextualMenuAction(chosen);
  }
  return true;
}

std::string ContextTextArea::URLencode(std::string_view text) const {
  std::string out;
  // Three output bytes per input byte is the most that can be needed: a four-byte character gives
  // at most four escapes, which are twelve bytes.
  out.reserve(text.size() * 3);
  while (!text.empty()) {
    const size_t length = pf::Utf8CharLength(text);
    const int64_t code = pf::Asc(text.substr(0, length));
    text.remove_prefix(length);
    const bool plain = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') ||
                       (code >= '0' && code <= '9') || code == '*' || code == '-' || code == '.' ||
                       code == '_';
    if (plain) {
      out.push_back(static_cast<char>(code));
    } else if (code == ' ') {
      out.push_back('+');
    } else if (code <= 0xFFFF) {
      EscapeUnit(out, static_cast<unsigned>(code));
    } else {
      // The code point is split into a surrogate pair: U+1F600 leaves 0xF600, which gives the
      // units 0xD83D and 0xDE00 and so "%D8%3D%DE%00".
      const unsigned v = static_cast<unsigned>(code - 0x10000);
      EscapeUnit(out, 0xD800 + (v >> 10));
      EscapeUnit(out, 0xDC00 + (v & 0x3FF));
    }
  }
  return out;
}

std::string ContextTextArea::URLdecode(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += pf::Chr(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
