#include "downloadwindow/WindowIntake.h"

#include <optional>
#include <string>
#include <utility>

#include "app/IntakeRefusals.h"
#include "downloadwindow/QueueBound.h"
#include "downloadwindow/SavedListFile.h"

namespace {

using Refusals = myglobal::IntakeRefusals;

Refusals::Source Told(WindowIntake::Source source) {
  return source == WindowIntake::Source::Outside ? Refusals::Source::Outside
                                                 : Refusals::Source::User;
}

}  // namespace

WindowIntake::Source WindowIntake::Current() {
  return Refusals::FromOutside() ? Source::Outside : Source::User;
}

bool WindowIntake::Pass(std::string_view text, Source source, std::string_view where,
                        std::function<void()> read, bool* held) {
  if (held) *held = false;
  if (!list_.Reading()) return true;
  {
    // What waits for the list counts against the bound as if queued, so that no sender can
    // pile text up behind a long read.
    // Joined with the gathering under way when it is of the same source.
    std::optional<Refusals> refusals;
    if (Current() == source)
      refusals.emplace();
    else
      refusals.emplace(Told(source));
    QueueBound::Size size;
    QueueBound::Size& held = list_.HeldBack();
    if (!QueueBound::Admit(text, true, where, held, &size)) return false;
    held.items += size.items;
    held.bytes += size.bytes;
  }
  Hold(source, std::move(read));
  if (held) *held = true;
  return false;
}

void WindowIntake::Hold(Source source, std::function<void()> read) {
  list_.Hold([source, read = std::move(read)] {
    Refusals refusals(Told(source));
    read();
  });
}
