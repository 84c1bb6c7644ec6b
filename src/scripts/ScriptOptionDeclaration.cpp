/*
 * Turns the option text of a script header into items for a panel, and reads the list row that
 * carries this text. The text is cut in layers: ";" between items, ":" between an item's fields,
 * "," inside a field. Missing fields become empty text or 0 instead of failing.
 */
#include "scripts/ScriptOptionDeclaration.h"

#include "prefs/LineText.h"

namespace {

std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    // Even empty text gives one part, so parts[0] exists for every caller.
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::string_view Part(const std::vector<std::string_view>& parts, size_t i) {
  return i < parts.size() ? parts[i] : std::string_view();
}

// Two leading numbers "a,b"; 0 for a missing or non-numeric part.
void Pair(std::string_view field, int& a, int& b) {
  const auto parts = Split(field, ',');
  a = prefs::LeadingInt32(Part(parts, 0));
  b = prefs::LeadingInt32(Part(parts, 1));
}

}  // namespace

std::vector<ScriptOptionItem> ParseScriptOptionSpec(std::string_view spec) {
  std::vector<ScriptOptionItem> items;
  if (spec.find(';') == std::string_view::npos) return items;
  for (std::string_view item : Split(spec, ';')) {
    ScriptOptionItem o;
    // One digit is read: "P2:10,20:100,22:Size" gives kind P, slot 2, x 10, y 20, w 100 and h 22.
    // Without a digit the slot is 0.
    o.slot = item.size() > 1 && item[1] >= '0' && item[1] <= '9' ? item[1] - '0' : 0;
    // A slot from 5 to 9 ends the whole parse, not just this item; the items before it are kept.
    if (o.slot > 4) break;
    const auto fields = Split(item, ':');
    Pair(Part(fields, 1), o.x, o.y);
    Pair(Part(fields, 2), o.w, o.h);
    o.text = std::string(Part(fields, 3));
    o.flag = std::string(Part(fields, 4));
    o.help = std::string(Part(fields, 5));
    const char k = item.empty() ? 0 : item[0];
    o.kind = (k >= 'a' && k <= 'z') ? static_cast<char>(k - 'a' + 'A') : k;
    // Other kinds are dropped, as is the empty item after a closing ";", whose kind is 0.
    if (o.kind == 'P' || o.kind == 'S' || o.kind == 'C' || o.kind == 'T') items.push_back(o);
  }
  return items;
}

std::vector<std::string> ScriptOptionPopupRows(std::string_view text) {
  std::vector<std::string> rows;
  for (std::string_view row : Split(text, ',')) rows.emplace_back(row);
  return rows;
}

ScriptOptionCheck ScriptOptionCheckDefault(std::string_view text) {
  const auto parts = Split(text, ',');
  // The filled side of the comma gives the state: "A,B" and "A" are on with "A", ",B" is off with
  // "B".
  if (!parts[0].empty()) return {std::string(parts[0]), true};
  return {std::string(Part(parts, 1)), false};
}

ScriptListing ReadScriptListing(std::string_view fileText) {
  ScriptListing l;
  const std::vector<std::string> lines = prefs::SplitLines(fileText);
  if (!lines.empty()) l.name = std::string(Part(Split(lines[0], ';'), 1));
  if (lines.size() > 1 && !lines[1].empty()) l.description = lines[1].substr(1);
  // The search starts at the third line and stops at the first one without "'", leaving the spec
  // empty if no "'//'" came before.
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] != '\'') break;
    if (line.compare(0, 4, "'//'") == 0) {
      l.spec = line.substr(4);
      break;
    }
  }
  return l;
}
