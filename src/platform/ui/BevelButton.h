#pragma once

#include <functional>
#include <string>

#include <QSize>

#include "platform/core/Ref.h"
#include "platform/ui/Control.h"
#include "platform/ui/MenuItem.h"

class QToolButton;

namespace pf {

class Picture;

// A bevel button: caption and/or icon, never takes the focus. The icon keeps its own size
// where icon and caption both fit; else it shrinks, and where even a small one leaves no
// room the caption shows alone: a caption is always seen. With a menu (HasMenu) the button shows a
// menu arrow, a press pops up its rows and a chosen row sets MenuValue and raises Action;
// MenuValue is -1 at any other time. A toggle button (ButtonType 1) flips Value on each
// press.
class BevelButton : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  void SetIcon(const std::string& pictureName);
  void SetIcon(const Ref<Picture>& pic);
  bool HasMenu() const { return hasMenu_; }
  void SetHasMenu(bool b);
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const { return rows_.Count(); }
  std::string List(int i) const { return rows_.Item(i).Text(); }
  // Row i of the menu, to disable it or give it a help tag.
  MenuItem& Row(int i) const { return rows_.Item(i); }
  int MenuValue() const { return menuValue_; }
  int ButtonType() const { return type_; }
  void SetButtonType(int t) { type_ = t; }
  bool Value() const { return value_; }
  void SetValue(bool v);
  // A press from code (a click).
  void Push();
  // True while a caption is not drawn (the button shows its icon only).
  bool CaptionHidden() const;
  // Used by the widget when its size changes.
  void UpdateLook();

  std::function<void()> Action;
  virtual void Event_Action();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void FontChanged(const QFont& font) override;

 private:
  QToolButton* b_ = nullptr;
  std::string caption_;
  QSize iconSize_;
  bool hasMenu_ = false;
  MenuItem rows_;
  int menuValue_ = -1;
  int type_ = 0;
  bool value_ = false;
};

}  // namespace pf
