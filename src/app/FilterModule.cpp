#include "app/FilterModule.h"

#include "platform/core/MsgBox.h"

namespace FilterModule {

namespace {

Implementation& Installed() {
  static Implementation implementation;
  return implementation;
}

}  // namespace

Implementation SetImplementation(Implementation implementation) {
  Implementation old = std::move(Installed());
  Installed() = std::move(implementation);
  return old;
}

void MG_FilterSet() {
  if (Installed().filterSet) Installed().filterSet();
}

std::string MG_Filtering(std::string_view text, int32_t index) {
  if (text.empty()) return {};
  if (index < 0) return std::string(text);
  if (Installed().filtering) return Installed().filtering(text, index);
  // No set is loaded in the minimal form, so every index is beyond the loaded sets.
  pf::MsgBox("Error<MG_Filterring>");
  return {};
}

}  // namespace FilterModule
