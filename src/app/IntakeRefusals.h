#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace myglobal {

// What a text handed over could not queue, told to the user. While an IntakeRefusals lives,
// every refusal is kept and the outermost one shows them in one message box as it ends, so a
// paste, a message or a document of many lines raises one box, not one a line; with none
// alive a refusal is shown at once. Main thread only.
class IntakeRefusals {
 public:
  IntakeRefusals();
  ~IntakeRefusals();
  IntakeRefusals(const IntakeRefusals&) = delete;
  IntakeRefusals& operator=(const IntakeRefusals&) = delete;

  // `sentence` says what was refused and why, ending in the refused text's beginning.
  static void Refuse(std::string sentence);
  // A line that is no URL a queue takes; the error log names `where`.
  static void NotAUrl(std::string_view line, std::string_view where);

  // The beginning of a refused text as a box shows it: `characters` at most, "…" when cut.
  static std::string Head(std::string_view text, int64_t characters);
};

}  // namespace myglobal
