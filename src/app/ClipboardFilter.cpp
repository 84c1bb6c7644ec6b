#include "app/ClipboardFilter.h"

#include "app/App.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "prefs/Pref.h"

namespace myglobal {

std::string MG_ClipboardFilter(std::string_view clipboardText) {
  const std::string line = pf::Trim(pf::NthFieldB(clipboardText, "\r", 1));
  const auto& filtering = App::Hooks().filtering;
  return filtering ? filtering(line, Pref.ClipboardFilterIndex) : line;
}

}  // namespace myglobal
