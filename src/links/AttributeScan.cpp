/*
 * Pulls attribute values out of page text with plain string searches, without building a tree of
 * tags. ScanAttributes cuts a piece of text after each hit of the name and passes it to
 * AttributeValue, which picks Quoted or Unquoted; a value that survives goes to the callback. The
 * scan runs while extraction.g_stop is true, so the caller must set it beforehand.
 */
#include "links/AttributeScan.h"

#include "links/YieldSlice.h"
#include "platform/text/Bytes.h"

namespace links {

namespace {

// The first space-separated field of two bytes or more.
std::optional<std::string> Unquoted(std::string_view text) {
  size_t from = 0;
  while (from <= text.size()) {
    size_t space = text.find(' ', from);
    if (space == std::string_view::npos) space = text.size();
    // One-byte fields are passed over: "x /a.zip" gives "/a.zip".
    if (space - from >= 2) return std::string(text.substr(from, space - from));
    from = space + 1;
  }
  return std::nullopt;
}

// The text between the first two double quotes, or everything after the only one.
std::string Quoted(std::string_view text) {
  const size_t open = text.find('"');
  const size_t close = text.find('"', open + 1);
  return std::string(text.substr(
      open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

}  // namespace

std::optional<std::string> AttributeValue(std::string_view attribute, bool withTarget) {
  if (!attribute.empty() && (attribute[0] == '=' || attribute[0] == ' '))
    attribute.remove_prefix(1);
  if (attribute.find('"') == std::string_view::npos) return Unquoted(attribute);
  std::string_view cut = attribute;
  if (withTarget) {
    if (const int64_t target = pf::InStr(attribute, "target"); target > 0)
      cut = attribute.substr(0, static_cast<size_t>(target - 1));
  }
  // The quote test is repeated on the cut text, since the quotes may all belong to the target:
  // a.html target="_blank" is cut to a.html and a space, which Unquoted reads.
  std::optional<std::string> value =
      cut.find('"') != std::string_view::npos ? Quoted(cut) : Unquoted(cut);
  if (value && value->find("javascript:") != std::string::npos) return std::nullopt;
  return value;
}

bool ScanAttributes(std::string_view text, std::string_view name, bool withTarget,
                    URLALL::Extraction& extraction, YieldSlice& slice,
                    const std::function<void(const std::string& value)>& found) {
  constexpr std::string_view kBreak = "<br>";
  size_t lineStart = 0;
  for (;;) {
    // Tested once per line, so the hits left in a line are still handed over after a stop.
    if (!extraction.g_stop) return false;
    const size_t lineEnd = text.find(kBreak, lineStart);
    const std::string_view line =
        text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                 : lineEnd - lineStart);
    for (size_t at = line.find(name); at != std::string_view::npos;) {
      const size_t start = at + name.size();
      const size_t next = line.find(name, start);
      // A piece ends at the next hit of the name or at the first ">", whichever comes first, so a
      // value cannot run on into the following tag.
      std::string_view piece = line.substr(
          start, next == std::string_view::npos ? std::string_view::npos : next - start);
      piece = piece.substr(0, piece.find('>'));
      if (std::optional<std::string> value = AttributeValue(piece, withTarget))
        found(pf::Trim(*value));
      slice.Pass();
      at = next;
    }
    if (lineEnd == std::string_view::npos) return true;
    lineStart = lineEnd + kBreak.size();
    slice.Pass();
  }
}

}  // namespace links
