#pragma once

#include <functional>
#include <string_view>

class SavedListFile;

// The gate a URL batch passes before a window's queue reads it: while the window's saved list
// is read, the batch is measured against the queues' bound together with what already waits
// for the list (QueueBound), refused whole past it, else held to run once the list is in. What
// it cannot queue is told as its source asks (IntakeRefusals), now or when it runs: a box for
// the user's own act in a window, the refusal notice for what came from outside.
class WindowIntake {
 public:
  enum class Source { User, Outside };

  explicit WindowIntake(SavedListFile& list) : list_(list) {}

  // The source of what reaches the window now, as the road it came by said when it began its
  // gathering of refusals: the user's own act in a window, or outside (the local API, a later
  // start, a document, the clipboard watcher, the command line, and whatever began none).
  static Source Current();

  // True when the batch is to be read now. False when it was refused by the bound, or held:
  // `read` then runs once the list is in, with refusals told as `source` says, and `held`
  // (when given) says it waits.
  bool Pass(std::string_view text, Source source, std::string_view where,
            std::function<void()> read, bool* held = nullptr);
  // `read` runs once the list is in, as a batch held by Pass from `source` does: a batch held
  // in an earlier run, which the list's journal kept.
  void Hold(Source source, std::function<void()> read);

 private:
  SavedListFile& list_;
};
