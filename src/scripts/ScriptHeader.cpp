/*
 * Cuts a script's text into lines or ";" fields on each call and hands back copies of the name,
 * description and option parts, keeping no state between calls.
 */
#include "scripts/ScriptHeader.h"

#include <vector>

#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"

namespace {

// Lines cut at CR, LF or CR LF, as script files come with any of them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A closing line break adds no empty line, and empty text gives no lines at all, hence the size
  // checks in the callers.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string WithoutFirstByte(std::string_view s) {
  return s.empty() ? std::string() : std::string(s.substr(1));
}

}  // namespace

namespace ScriptHeader {

bool IsScriptFileName(std::string_view fileName) {
  return pf::EndsWithText(fileName, ".usc");
}

std::string ScriptName(std::string_view text) {
  return WithoutFirstByte(pf::NthFieldB(text, ";", 1));
}

std::string DisplayName(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  return lines.empty() ? std::string() : pf::NthFieldB(lines[0], ";", 2);
}

std::string Description(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  return lines.size() < 2 ? std::string() : WithoutFirstByte(lines[1]);
}

std::string OptionSpec(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (i >= 2 && (line.empty() || line[0] != '\'')) break;
    if (line.substr(0, 4) == "'//'") return std::string(line.substr(4));
  }
  return {};
}

}  // namespace ScriptHeader
