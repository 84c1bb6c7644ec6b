/*
 * Holds a menu's rows behind a hidden widget, and keeps one flag, set at mouse-down, that tells
 * whether the click was contextual.
 */
#include "platform/ui/ContextualMenu.h"

#include <QWidget>

namespace pf {
namespace {
bool g_contextual = false;
}  // namespace

bool IsContextualClick() {
  return g_contextual;
}
void NoteMouseDown(bool contextual) {
  g_contextual = contextual;
}

QWidget* ContextualMenu::CreateWidget(QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setFocusPolicy(Qt::NoFocus);
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  SetVisible(false);
  return w;
}

void ContextualMenu::Popup() {
  if (rows_.Count() == 0) return;
  if (MenuItem* chosen = rows_.PopUp(Widget())) {
    // Copied first, since the handler may rebuild the rows and take the chosen item with them.
    const std::string text = chosen->Text();
    Raise("Action", [&] { Event_Action(text); });
  }
}

void ContextualMenu::Event_Action(const std::string& text) {
  if (Action) Action(text);
}

}  // namespace pf
