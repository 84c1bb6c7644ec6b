#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace myglobal {

// What a text handed over could not queue, told to the user. While an IntakeRefusals lives,
// every refusal is kept and the scope that began the gathering tells them all as it ends, so
// a paste, a message or a document of many lines is told once, not once a line; with none
// alive a refusal is told at once. What the user handed over in a window (a paste, a drop,
// the entry field) is told in one message box; what comes from outside any window (the local
// API, a later start, the clipboard watcher, the command line) goes to the one refusal notice,
// which runs no loop of its own and grows while it stands, so that no sender can stack boxes
// or hold the windows. Main thread only.
class IntakeRefusals {
 public:
  enum class Source { Outside, User };
  // Joins the gathering under way, if any; else begins one told in the notice. The source is
  // never guessed: every road of the user's own (a paste, a drop, the entry field, a menu)
  // begins its gathering as User, so what reaches a window any other way waits for nobody.
  IntakeRefusals();
  // Begins a gathering told as `source` says: Outside in the notice, even inside a window's
  // event (a loop a box runs there takes outside messages too); User in a box (also the user's
  // act told once a list read it waited for is in).
  explicit IntakeRefusals(Source source);
  ~IntakeRefusals();
  IntakeRefusals(const IntakeRefusals&) = delete;
  IntakeRefusals& operator=(const IntakeRefusals&) = delete;

  // `sentence` says what was refused and why, ending in the refused text's beginning.
  static void Refuse(std::string sentence);
  // A line that is no URL a queue takes; the error log names `where`.
  static void NotAUrl(std::string_view line, std::string_view where);

  // True when a refusal now would go to the notice: the gathering under way is from outside,
  // or there is none.
  static bool FromOutside();

  // The beginning of a refused text as a box shows it: `characters` at most, "…" when cut.
  static std::string Head(std::string_view text, int64_t characters);

  // The topic of the refusal notice (pf::Notice).
  static constexpr std::string_view kNoticeTopic = "IntakeRefusals";

 private:
  bool owns_ = false;  // began the gathering, and tells it
};

}  // namespace myglobal
