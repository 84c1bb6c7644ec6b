#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "scripts/ScriptOptionFile.h"

// The option markers of one URL-translation script, made from the stored option values.
// A popup or check-box value v of slot n removes "//OPTION:Pn,v//" (or C), which switches
// the lines that stand for v on; a stored text goes where "//OPTION:Tn//TEXT//" stands and
// then every "//OPTION:Tn//" goes. Options without a stored value leave their markers.
class ScriptOptionGuard {
 public:
  static constexpr int kSlots = 5;

  // `fileName` is the script's file name with ".usc"; the keys are it + kind + slot digit.
  ScriptOptionGuard(std::string_view fileName, const ScriptOptionFile::Options& options);

  // The stage with every marker that exists replaced, slot by slot, P, C then T.
  std::string Apply(std::string stage) const;

 private:
  struct Slot {
    std::optional<std::string> popupMarker;
    std::optional<std::string> checkMarker;
    std::optional<std::string> text;
  };
  std::array<Slot, kSlots> slots_;
};
