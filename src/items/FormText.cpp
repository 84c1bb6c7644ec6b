/*
 * Cuts values and comments out of HTML by plain byte searches, without parsing its structure.
 * Normalise brings known names to lower case, which lets the byte-exact key search of MP_HTMLsep
 * find them. The functions share no state and return new strings.
 */
#include "items/FormText.h"

#include "platform/text/AsciiCase.h"

namespace FormText {

namespace {

constexpr size_t kValueLimit = 1000;

// Case-insensitive replace-all of a literal whose replacement is its own lower case.
std::string LowerAll(std::string text, std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = pf::detail::FoldAscii(c);
  size_t at = 0;
  while ((at = pf::detail::FindBytes(text, word, at, true)) != std::string::npos) {
    // The replacement is as long as the word, so nothing shifts and the search goes on right
    // behind it.
    text.replace(at, word.size(), lower);
    at += word.size();
  }
  return text;
}

}  // namespace

std::string MP_HTMLsep(std::string_view text, std::string_view key) {
  const size_t p = text.find(key);
  if (p == std::string_view::npos) return {};
  size_t i = p + key.size();
  const bool quoted = i < text.size() && text[i] == '"';
  if (quoted) ++i;
  std::string value;
  // The cap is on the value's length (a value deep in a long page is still read whole).
  while (i < text.size() && value.size() < kValueLimit) {
    const char c = text[i];
    // A ">" ends even a quoted value, so an unclosed quote stops there; a blank ends only an
    // unquoted one.
    if (c == '"' || c == '>' || (!quoted && c == ' ')) break;
    value += c;
    ++i;
  }
  return value;
}

std::string RemoveComments(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t open = text.find("<!--", at);
    if (open == std::string_view::npos) break;
    // Starting four bytes on keeps the opener's own dashes from closing it: "<!-->" stays open.
    const size_t close = text.find("-->", open + 4);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    at = close + 3;
  }
  out.append(text.substr(at));
  return out;
}

std::string Normalise(std::string_view text) {
  std::string t(text);
  for (std::string_view word : {" Action", " Method", "<Input ", " Type=", "<Select", "</Select>",
                                "<Textarea", "<Option", " Name", " Value", " Radio", " Checked"})
    t = LowerAll(std::move(t), word);
  return t;
}

}  // namespace FormText
