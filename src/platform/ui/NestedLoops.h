#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace pf {

// The loops that run inside a turn of the main loop: a menu's, a drag's, a modal box's or a
// modal window's. Each one is known here from just before it runs until it has returned, with
// the means to end it, so that a quit ends them all (innermost first) and a window that closes
// ends those that belong to it. While any runs, what a closed window leaves behind waits (see
// WhenNoneLeft): the code after a loop still finds its objects.
class NestedLoops {
 public:
  enum class Kind { Menu, Drag, Modal };

  // One loop in progress. `end` asks it to return (it must not wait for that); `owner` is the
  // widget it belongs to, whose window closing ends it, or nullptr for the application's.
  class Scope {
   public:
    Scope(Kind kind, QWidget* owner, std::function<void()> end);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    struct Entry;

   private:
    std::shared_ptr<Entry> entry_;
  };

  // Whether a loop of `kind` may start now: none while a quit waits for the loops to end, and
  // no menu while a menu is open (its own loop would run inside the open one's).
  static bool MayStart(Kind kind);
  static int Count();
  static bool MenuOpen();
  // Asks every loop in progress to end, the innermost first.
  static void EndAll();
  // Asks the loops that belong to `window` (its widgets or boxes over it) to end.
  static void EndWithin(const QWidget* window);
  // Set by a quit from its request until its sequence runs: no loop may start meanwhile.
  static void SetClosing(bool closing);
  static bool Closing();
  // Runs `fn` on a later turn once no loop is in progress; on the next turn when none is.
  static void WhenNoneLeft(std::function<void()> fn);
};

}  // namespace pf
