#include "app/ClipboardFilter.h"

#include "app/FilterModule.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "prefs/Pref.h"

namespace myglobal {

std::string MG_ClipboardFilter(std::string_view clipboardText) {
  const std::string line = pf::Trim(pf::NthFieldB(clipboardText, "\r", 1));
  return FilterModule::MG_Filtering(line, Pref.ClipboardFilterIndex);
}

}  // namespace myglobal
