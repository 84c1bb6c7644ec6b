/*
 * Reads fields from a raw response head and cleans text meant for request header lines. FindHeader
 * and FindHeaders share one line walker and differ only in what they keep of the values it hands
 * them.
 */
#include "http/HeaderField.h"

#include "http/Url.h"
#include "platform/text/Bytes.h"

namespace http {

namespace {

template <typename Visit>
void ForEachField(std::string_view head, std::string_view name, Visit visit) {
  // Callers may pass "Location" or "Location:".
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  bool first = true;
  while (!head.empty()) {
    size_t lf = head.find('\n');
    std::string_view line = head.substr(0, lf);
    head = lf == std::string_view::npos ? "" : head.substr(lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      if (first) continue;  // tolerate a stray line end before the status line
      // The empty line ends the head; body bytes behind it are not searched.
      break;
    }
    // Only the first non-empty line can be the status line; without one, that line is read as a
    // field.
    if (first && pf::StartsWithText(line, "HTTP/")) {
      first = false;
      continue;
    }
    first = false;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (pf::TextEq(line.substr(0, colon), name)) visit(pf::Trim(line.substr(colon + 1)));
  }
}

}  // namespace

std::optional<std::string> FindHeader(std::string_view head, std::string_view name) {
  std::optional<std::string> found;
  ForEachField(head, name, [&](std::string_view value) {
    // The walk goes on after a match, so this test keeps the first value.
    if (!found) found = std::string(value);
  });
  return found;
}

std::vector<std::string> FindHeaders(std::string_view head, std::string_view name) {
  std::vector<std::string> values;
  ForEachField(head, name, [&](std::string_view value) { values.emplace_back(value); });
  return values;
}

std::string StripLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  return out;
}

std::string RefererValue(std::string_view text) {
  // Line breaks go first, so RemoveUserInfo sees the URL in one piece.
  return RemoveUserInfo(StripLineBreaks(text));
}

}  // namespace http
