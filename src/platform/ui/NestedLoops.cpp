/*
 * Keeps one list of the nested loops in progress and one queue of functions that wait for the list
 * to be empty. A Scope adds its entry when constructed and takes it out when destroyed. Ending a
 * loop only calls its `end` function, so the entry stays listed until its Scope goes. The
 * destructor that empties the list posts the queue to a later turn of the main loop. Both lists
 * are static and have no lock, so calls must stay on one thread.
 */
#include "platform/ui/NestedLoops.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace pf {

struct NestedLoops::Scope::Entry {
  Kind kind;
  QPointer<QWidget> owner;
  std::function<void()> end;
  // Set by the first End, so that EndWithin followed by EndAll calls `end` once.
  bool ending = false;
};

namespace {

// Outermost first.
std::vector<std::shared_ptr<NestedLoops::Scope::Entry>>& Running() {
  static std::vector<std::shared_ptr<NestedLoops::Scope::Entry>> running;
  return running;
}

std::vector<std::function<void()>>& Waiting() {
  static std::vector<std::function<void()>> waiting;
  return waiting;
}

bool g_closing = false;

void RunWaiting() {
  if (!Running().empty()) return;  // posted again when the last one ends
  // The queue is swapped for an empty one first: a function that calls WhenNoneLeft adds to the
  // new queue, not to the vector being walked.
  for (std::function<void()>& fn : std::exchange(Waiting(), {})) {
    try {
      fn();
    } catch (...) {
      // Nothing may cross Qt.
    }
  }
}

void PostWaiting() {
  if (!Waiting().empty() && QCoreApplication::instance())
    QTimer::singleShot(0, QCoreApplication::instance(), &RunWaiting);
}

void End(NestedLoops::Scope::Entry& e) {
  if (std::exchange(e.ending, true) || !e.end) return;
  try {
    e.end();
  } catch (...) {
    // Nothing may cross Qt.
  }
}

// Ends the entries that `pick` takes, innermost first; the list may change while they end.
template <class Pick>
void EndPicked(Pick pick) {
  // The copied shared pointers keep an entry alive even if an `end` call destroys its Scope during
  // the walk.
  const auto snapshot = Running();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    if (pick(**it)) End(**it);
}

}  // namespace

NestedLoops::Scope::Scope(Kind kind, QWidget* owner, std::function<void()> end)
    : entry_(std::make_shared<Entry>(Entry{kind, owner, std::move(end)})) {
  Running().push_back(entry_);
}

NestedLoops::Scope::~Scope() {
  auto& running = Running();
  // Erased by identity, not popped from the back, so Scopes need not be destroyed in strict
  // reverse order.
  running.erase(std::remove(running.begin(), running.end(), entry_), running.end());
  if (running.empty()) PostWaiting();
}

bool NestedLoops::MayStart(Kind kind) {
  if (g_closing) return false;
  return kind != Kind::Menu || !MenuOpen();
}

int NestedLoops::Count() {
  return static_cast<int>(Running().size());
}

bool NestedLoops::MenuOpen() {
  const auto& running = Running();
  if (std::any_of(running.begin(), running.end(),
                  [](const auto& e) { return e->kind == Kind::Menu; }))
    return true;
  // A menu bar's menu, a pop-up list: open without a loop of their own.
  return QApplication::activePopupWidget() != nullptr;
}

void NestedLoops::EndAll() {
  EndPicked([](const Scope::Entry&) { return true; });
}

void NestedLoops::EndWithin(const QWidget* window) {
  if (!window) return;
  // The owner is a QPointer: once its widget is deleted it reads as null and the entry matches no
  // window.
  EndPicked([window](const Scope::Entry& e) { return e.owner && e.owner->window() == window; });
}

void NestedLoops::SetClosing(bool closing) {
  g_closing = closing;
}

bool NestedLoops::Closing() {
  return g_closing;
}

void NestedLoops::WhenNoneLeft(std::function<void()> fn) {
  Waiting().push_back(std::move(fn));
  if (Running().empty()) PostWaiting();
}

}  // namespace pf
