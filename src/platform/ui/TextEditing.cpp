/*
 * Ties a text control's editing callbacks to the Edit menu. Serve binds the commands as handlers
 * on the control, and Enable switches on the items that its present state allows.
 */
#include "platform/ui/TextEditing.h"

#include "platform/ui/CommandTarget.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuBar.h"

namespace pf {

// The handlers keep a reference to this object, so it must stay at its address for as long as they
// can be called.
void TextEditing::Serve(CommandTarget& control) const {
  const TextEditing& e = *this;
  // A handler the control already has (its owner's) stays.
  auto bind = [&control](const char* name, CommandTarget::MenuHandler handler) {
    if (!control.HasMenuHandler(name)) control.AddMenuHandler(name, std::move(handler));
  };
  auto writable = [&e](const std::function<void()>& action) {
    // A read-only control skips the action but still answers true, so the command ends here.
    return [&e, action] {
      if (!e.readOnly()) action();
      return true;
    };
  };
  bind("EditCut", writable(cut));
  bind("EditPaste", writable(paste));
  bind("EditClear", writable(clear));
  bind("EditCopy", [&e] {
    e.copy();
    return true;
  });
  bind("menu_All", [&e] {
    e.selectAll();
    return true;
  });
}

void TextEditing::Enable(MenuBar& bar) const {
  const bool writable = !readOnly(), selection = hasSelection();
  // Only ever enables: what the window enabled for its own handlers stays.
  auto set = [&bar](const char* name, bool on) {
    // A bar without the named item is passed over.
    if (MenuItem* item = bar.Child(name); item && on) item->SetEnabled(true);
  };
  set("EditCut", writable && selection);
  set("EditCopy", selection);
  set("EditClear", writable && selection);
  set("EditPaste", writable && ClipboardHasText());
  set("menu_All", hasText());
}

}  // namespace pf
