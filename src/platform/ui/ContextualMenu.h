#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/MenuItem.h"

namespace pf {

// True while the mouse-down being handled is a contextual click: the right button, or the
// left one with Ctrl held.
bool IsContextualClick();
// Set by the layer before it raises MouseDown.
void NoteMouseDown(bool contextual);

// A contextual menu object of a window: rows by text ("-" a separator), shown at the mouse,
// Action(text) for the chosen row.
class ContextualMenu : public Control {
 public:
  void AddRow(const std::string& text) { rows_.AddRow(text); }
  void AddSeparator() { rows_.AddRow("-"); }
  void DeleteAllRows() { rows_.RemoveAll(); }
  int ListCount() const { return rows_.Count(); }
  std::string List(int i) const { return rows_.Item(i).Text(); }
  // Shows the rows at the mouse and raises Action with the chosen row's text.
  void Popup();

  std::function<void(const std::string& text)> Action;
  virtual void Event_Action(const std::string& text);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  MenuItem rows_;
};

}  // namespace pf
