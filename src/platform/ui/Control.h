#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/ui/CommandTarget.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/EventWindow.h"
#include "platform/ui/Geometry.h"

class QWidget;
class QObject;
class QEvent;
class QFont;

namespace pf {

class Window;
class MenuItem;
struct TextEditing;

// The base of every control. A control is a direct child of its window's content area at
// window coordinates, whatever container it belongs to: the container (a page panel, tab
// panel, group box, ...) only decides with which page and container it is shown and
// enabled. Properties are kept here and mirrored to the widget.
class Control : public CommandTarget {
 public:
  Control();
  ~Control() override;

  const std::string& Name() const { return name_; }
  // The index within a control array, -1 for a plain control.
  int Index() const { return index_; }
  Window& Win() const { return *window_; }

  int Left() const { return rect_.left; }
  int Top() const { return rect_.top; }
  int Width() const { return rect_.width; }
  int Height() const { return rect_.height; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  Rect Bounds() const { return rect_; }
  void SetBounds(Rect r);

  unsigned Locks() const { return locks_; }
  void SetLocks(unsigned locks) { locks_ = locks; }

  // Own Visible / Enabled; the control shows only when its containers and page do too.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool EffectivelyVisible() const;
  bool EffectivelyEnabled() const;

  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int v);
  // False for controls that never take the keyboard focus (bevel buttons, labels, ...).
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);

  // CR (or LF) breaks the tooltip's lines; shown as plain text.
  const std::string& HelpTag() const { return helpTag_; }
  void SetHelpTag(const std::string& text);

  // "System" or empty is the desktop's font; other names fall back to a CJK font.
  const std::string& TextFont() const { return font_; }
  void SetTextFont(const std::string& name);
  int TextSize() const { return textSize_; }  // 0 = default
  void SetTextSize(int points);
  bool Bold() const { return bold_; }
  void SetBold(bool b);

  // The container the control belongs to, and the page of the nearest panel (counted from
  // 1; 0 = on every page).
  Control* Container() const { return container_; }
  int PanelIndex() const { return panelIndex_; }
  void SetContainer(Control* container, int panelIndex = 0);

  // Panels answer their shown page (0-based); others -1.
  virtual int ShownPage() const { return -1; }
  // Text controls answer how they serve the Edit menu; others nullptr.
  virtual const TextEditing* Editing() const { return nullptr; }

  void SetFocus();
  bool HasFocus() const;
  // Whether the pointer is over the shown control now, whatever enter and leave said.
  bool PointerInside() const;
  void Refresh();

  void AcceptTextDrop();
  void AcceptFileDrop(const std::string& fileType);
  bool AcceptsDrops() const { return acceptText_ || !fileTypes_.empty(); }

  // Events. Handlers answering bool return true when they handled the input.
  std::function<void()> Open;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseUp;
  std::function<bool(const std::string& key)> KeyDown;
  std::function<void(DragItem& item, int action)> DropObject;
  std::function<bool(MenuItem& base, int x, int y)> ConstructContextualMenu;
  std::function<bool(MenuItem& chosen)> ContextualMenuAction;

  virtual void Event_Open();
  virtual void Event_GotFocus();
  virtual void Event_LostFocus();
  virtual bool Event_MouseDown(int x, int y);
  virtual void Event_MouseUp(int x, int y);
  virtual bool Event_KeyDown(const std::string& key);
  virtual void Event_DropObject(DragItem& item, int action);
  virtual bool Event_ConstructContextualMenu(MenuItem& base, int x, int y);
  virtual bool Event_ContextualMenuAction(MenuItem& chosen);

  QWidget* Widget() const { return widget_; }
  // The control whose widget is or contains `w`, else nullptr.
  static Control* FromWidget(const QWidget* w);

  // Called by Window when it creates the control.
  void Install(Window& window, const std::string& name, int index);
  // Called by Window after a content resize.
  void ApplyResize(int dw, int dh);
  // Re-applies the effective visibility and enabling.
  void UpdateState();
  // Called by Window after it set the tab order again (a radio group picks its Tab stop).
  virtual void TabOrderChanged() {}

  // Runs an event body so that no error escapes into Qt: the error is reported as the
  // system's code does at the end of a method. What the body raises goes over the window.
  template <class F>
  auto Raise(const char* event, F&& body) -> decltype(body());

  // Maps a key press to the key text the system's code reads: Return Chr(13), Enter Chr(3),
  // Backspace Chr(8), Tab Chr(9), Escape Chr(27), Delete Chr(127), arrows Chr(28) to Chr(31).
  static std::string KeyText(int qtKey, const std::string& text);

 protected:
  // Makes the control's widget, parented to the window's content area.
  virtual QWidget* CreateWidget(QWidget* parent) = 0;
  // Further widgets whose input counts as the control's (a list's viewport).
  void HookInput(QWidget* w);
  // A key the widget would handle itself; a subclass answers false to let it through to the
  // window (Return for the default button).
  virtual bool WantsReturnKey() const { return false; }
  // Where the Menu key's menu opens, in the control's coordinates: the pointer when it lies
  // over the control, else the middle. A list answers its current row.
  virtual QPoint MenuKeyPoint() const;
  // True when mouse input should pass to the controls beneath (applied with the state).
  virtual bool ClickThrough() const { return false; }
  virtual void FontChanged(const QFont& font);
  // The widget's text drawing font for TextFont/TextSize/Bold.
  QFont MakeFont() const;

 private:
  friend class ControlHook;
  bool HandleEvent(QObject* target, QEvent* e);
  void ApplyGeometry();
  void ApplyFont();
  // True when the handler answered true, that is, the click was the menu's.
  bool RaiseContextual(int x, int y);
  bool RaiseMenuKey();
  // True when a mouse event on the widget climbed from a hooked widget inside it.
  bool CameThroughInput(QObject* target, QPoint pos) const;

  QWidget* widget_ = nullptr;
  QPointer<QWidget> alive_;  // null once Qt deleted the widget with its window
  std::unique_ptr<QObject> hook_;
  std::vector<QPointer<QWidget>> inputs_;  // hooked widgets inside widget_ (a viewport)
  Window* window_ = nullptr;
  std::string name_;
  int index_ = -1;
  Rect rect_;
  unsigned locks_ = kLockLeft | kLockTop;
  bool visible_ = true;
  bool enabled_ = true;
  int tabIndex_ = 0;
  bool tabStop_ = true;
  std::string helpTag_;
  std::string font_;
  int textSize_ = 0;
  bool bold_ = false;
  Control* container_ = nullptr;
  int panelIndex_ = 0;
  bool acceptText_ = false;
  std::vector<std::string> fileTypes_;
};

void ReportControlError(const Control& c, const char* event);

template <class F>
auto Control::Raise(const char* event, F&& body) -> decltype(body()) {
  using R = decltype(body());
  EventWindowScope scope(window_);
  try {
    if constexpr (std::is_void_v<R>) {
      body();
      return;
    } else {
      return body();
    }
  } catch (const std::exception&) {
    ReportControlError(*this, event);
  }
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace pf
