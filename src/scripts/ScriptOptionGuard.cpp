/*
 * Prepares the marker strings of one script from its stored option values, then edits stage texts
 * with them. The constructor looks up each slot's three keys once, and Apply only reads the slots,
 * so one guard can serve several stages.
 */
#include "scripts/ScriptOptionGuard.h"

#include "platform/text/Bytes.h"

namespace {

std::optional<std::string> Stored(const ScriptOptionFile::Options& options,
                                  const std::string& key) {
  // Tells a stored empty value from a missing one: the empty one still makes a marker, such as
  // "//OPTION:P0,//".
  if (!options.HasKey(key)) return std::nullopt;
  return options.Value(key);
}

}  // namespace

ScriptOptionGuard::ScriptOptionGuard(std::string_view fileName,
                                     const ScriptOptionFile::Options& options) {
  const std::string name(fileName);
  for (int n = 0; n < kSlots; ++n) {
    const std::string digit = std::to_string(n);
    Slot& slot = slots_[static_cast<size_t>(n)];
    if (auto v = Stored(options, name + "P" + digit)) {
      slot.popupMarker = "//OPTION:P" + digit + "," + *v + "//";
    }
    if (auto v = Stored(options, name + "C" + digit)) {
      slot.checkMarker = "//OPTION:C" + digit + "," + *v + "//";
    }
    slot.text = Stored(options, name + "T" + digit);
  }
}

std::string ScriptOptionGuard::Apply(std::string stage) const {
  for (int n = 0; n < kSlots; ++n) {
    const Slot& slot = slots_[static_cast<size_t>(n)];
    if (slot.popupMarker) stage = pf::ReplaceAllB(stage, *slot.popupMarker, "");
    if (slot.checkMarker) stage = pf::ReplaceAllB(stage, *slot.checkMarker, "");
    if (slot.text) {
      const std::string marker = "//OPTION:T" + std::to_string(n) + "//";
      // The longer form has to go first, because the marker is its beginning; removing the marker
      // first would leave a bare "TEXT//" in the script.
      stage = pf::ReplaceAllB(stage, marker + "TEXT//", *slot.text);
      stage = pf::ReplaceAllB(stage, marker, "");
    }
  }
  return stage;
}
