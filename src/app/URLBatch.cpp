/*
 * Splits URL text with the shared splitter; Text rejoins with CR what Lines cut.
 */
#include "app/URLBatch.h"

#include "platform/text/Fields.h"
#include "prefs/LineText.h"

namespace URLBatch {

std::vector<std::string> Lines(std::string_view text) {
  return prefs::SplitLines(text);
}

std::string Text(std::string_view text) {
  return pf::JoinFields(Lines(text), "\r");
}

}  // namespace URLBatch
