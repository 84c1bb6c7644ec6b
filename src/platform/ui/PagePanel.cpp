/*
 * Holds the number of the shown page and, when it changes, has the window update its controls
 * before Change is raised.
 */
#include "platform/ui/PagePanel.h"

#include <QWidget>

#include "platform/core/Exceptions.h"
#include "platform/ui/Window.h"

namespace pf {

QWidget* PagePanel::CreateWidget(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  w->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return w;
}

void PagePanel::SetValue(int v) {
  // Pages count from 0, so with 3 pages the valid values are 0 to 2.
  if (v < 0 || v >= pages_) throw OutOfBoundsException();
  if (v == value_) return;
  value_ = v;
  Win().UpdateControlStates();
  Raise("Change", [&] { Event_Change(); });
}

void PagePanel::Event_Change() {
  if (Change) Change();
}

}  // namespace pf
