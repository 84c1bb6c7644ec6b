/*
 * Cuts clipboard text to one trimmed line and hands it to App's filtering hook, whose answer is
 * returned.
 */
#include "app/ClipboardFilter.h"

#include "app/App.h"
#include "app/URLBatch.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"

namespace myglobal {

std::string MG_ClipboardFilter(std::string_view clipboardText) {
  const std::vector<std::string> lines = URLBatch::Lines(clipboardText);
  const std::string line = lines.empty() ? std::string() : pf::Trim(lines.front());
  const auto& filtering = App::Hooks().filtering;
  // With no hook installed the line passes unfiltered.
  return filtering ? filtering(line, Pref.ClipboardFilterIndex) : line;
}

}  // namespace myglobal
