/*
 * Routes menu commands and shortcut keys to their handlers. The application-wide filter hands a
 * key press to the current bar, where a matching item, once the enabling pass has left it enabled,
 * runs through the same chain as a clicked one. Focus and windows are looked up again at each
 * step, so a handler that moves the focus also changes who is asked next.
 */
#include "platform/ui/MenuCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "platform/core/CatchAtEnd.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/EventWindow.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {

Control* FocusedControl() {
  Control* c = Control::FromWidget(QApplication::focusWidget());
  return c && c->EffectivelyEnabled() ? c : nullptr;
}

// The focused control's window comes before the front one, so a command stays with the window that
// has the keyboard.
Ref<Window> CommandWindow() {
  if (Control* c = FocusedControl()) {
    for (auto& w : Window::List())
      if (w.get() == &c->Win()) return w;
  }
  return Window::Front();
}

class ShortcutFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !obj->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(obj);
    // Key events climb the parents when ignored; look at the first delivery only.
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : !w->isWindow()) return false;
    bool ours = false;
    for (auto& win : Window::List()) ours = ours || win->TopWidget() == w->window();
    if (!ours) return false;
    return RunMenuShortcut(*static_cast<QKeyEvent*>(e));
  }
};

}  // namespace

MenuBar* CurrentMenuBar() {
  if (Ref<Window> w = Window::Front(); w && w->GetMenuBar()) return w->GetMenuBar().get();
  Application* app = Application::Instance();
  return app ? app->GetMenuBar().get() : nullptr;
}

void RunEnablingPass() {
  MenuBar* bar = CurrentMenuBar();
  if (!bar) return;
  // Handlers only need to enable: this reset clears what an earlier pass left on.
  bar->Root().ForEach([&](MenuItem& m) {
    // Menu titles stay enabled; their items follow AutoEnable.
    if (&m != &bar->Root() && m.Count() == 0) m.SetEnabled(m.AutoEnable());
  });
  if (Application* app = Application::Instance())
    CatchAtEnd("EnableMenuItems", [&] { app->Event_EnableMenuItems(); });
  Ref<Window> w = CommandWindow();
  if (w) CatchAtEnd("EnableMenuItems", [&] { w->Event_EnableMenuItems(); });
  if (Control* c = FocusedControl()) {
    // Before the control's own event, which can thus override the states set for text editing.
    if (const TextEditing* editing = c->Editing()) editing->Enable(*bar);
    c->Raise("EnableMenuItems", [&] { c->Event_EnableMenuItems(); });
  }
}

bool RunMenuCommand(MenuItem& item) {
  const std::string name = item.Name();
  bool bound = false;
  auto offer = [&](CommandTarget& t) {
    std::optional<bool> r = CatchAtEnd(name, [&] { return t.RunMenuHandler(name); });
    // Answering and being bound differ: if the control's handler answers false and no other target
    // has one, the command is not done, yet the result is true and a Quit item does not quit.
    bound = bound || r.has_value();
    return r.value_or(false);
  };
  // The window the command was given in owns what its handlers raise, the App's included.
  EventWindowScope scope(CommandWindow().get());
  bool done = false;
  if (Control* c = FocusedControl()) done = offer(*c);
  if (!done) {
    if (Ref<Window> w = CommandWindow()) done = offer(*w);
  }
  Application* app = Application::Instance();
  if (!done && app) done = offer(*app);
  if (!bound && item.ItemKind() == MenuItem::Kind::Quit && app) {
    app->Quit(0);
    return true;
  }
  return bound;
}

bool RunMenuCommand(const std::string& itemName) {
  MenuBar* bar = CurrentMenuBar();
  MenuItem* item = bar ? bar->Child(itemName) : nullptr;
  if (item) return RunMenuCommand(*item);
  // Handlers are looked up by name, so a command without an item on the bar can still run.
  MenuItem loose(itemName);
  return RunMenuCommand(loose);
}

bool RunMenuShortcut(const QKeyEvent& e) {
  if (!(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
  MenuBar* bar = CurrentMenuBar();
  if (!bar) return false;
  const QKeySequence pressed(e.keyCombination());
  MenuItem* hit = nullptr;
  bar->Root().ForEach([&](MenuItem& m) {
    // The first match in menu order is kept even if disabled; a later item with the same shortcut
    // is not tried.
    const std::string sc = m.QtShortcut();
    if (!hit && !sc.empty() && m.Count() == 0 &&
        QKeySequence(QString::fromStdString(sc)).matches(pressed) == QKeySequence::ExactMatch)
      hit = &m;
  });
  if (!hit) return false;
  RunEnablingPass();
  if (!hit->Enabled()) return false;
  // A command nobody handles (Copy in a text field) goes on to the widget.
  return RunMenuCommand(*hit);
}

void InstallMenuShortcuts() {
  static ShortcutFilter* filter = nullptr;
  if (filter) return;
  // The application object must exist by now: it becomes the filter's owner.
  filter = new ShortcutFilter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace pf
