#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Post.h"
#include "platform/core/Ref.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/ControlBuilder.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Geometry.h"

class QWidget;

namespace pf {

class Control;
class MenuBar;
class MenuItem;
class PushButton;

enum class FrameKind {
  Document = 0,
  MovableModal = 1,
  ModalDialog = 2,
  Floating = 3,
  PlainBox = 4,
  GlobalFloating = 7,
  Sheet = 8,
  Textured = 9,
};

// Beside: next to the front window of the program's own (right of it, below it, else a step
// down and right of it), or centred on the main screen when there is none; a place set before
// the first show holds instead.
enum class Placement { Default = 0, Parent = 1, MainScreen = 2, ParentScreen = 3, Beside = 4 };

// The frame applied by a window's Layout, before any control exists. Sizes are those of the
// content area; 0 means "no limit" for the maxima.
struct WindowFrame {
  std::string title;
  int width = 300;
  int height = 300;
  int minWidth = 64;
  int minHeight = 64;
  int maxWidth = 32000;
  int maxHeight = 32000;
  FrameKind kind = FrameKind::Document;
  Placement placement = Placement::MainScreen;
  bool visible = true;
  bool resizable = true;
  bool closeBox = true;
  bool menuBar = true;
};

// A window: its frame, its controls (all direct children of the content area), its events.
//
// Make one with pf::NewWindow<W>(...): the frame (Layout) and the controls (CreateControls)
// exist and are bound before Open is raised. A closed window keeps its object, but its
// controls are gone: control handles then raise NilObjectException.
class Window : public CommandTarget, public std::enable_shared_from_this<Window> {
 public:
  Window();
  ~Window() override;

  // Builds frame and controls, shows the window when the frame says visible, raises Open.
  void Construct();

  // Frame.
  void ApplyFrame(const WindowFrame& frame);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);
  FrameKind Kind() const { return kind_; }
  bool IsFloating() const;

  // Content area, in screen coordinates.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  int MinWidth() const { return minW_; }
  int MinHeight() const { return minH_; }
  int MaxWidth() const { return maxW_; }
  int MaxHeight() const { return maxH_; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  // Moves the window up as far as its frame's bottom lies below its screen's work area, never
  // past that area's top: a window that grew downward keeps its lower controls in reach.
  void KeepBottomOnScreen();
  // Animates the content area to the given place and size, then sets it exactly.
  void AnimateFrame(int left, int top, int width, int height, int ms = 150);

  bool Visible() const;
  // Shows the window and brings it to the front.
  void Show();
  void Hide();
  // Closes without asking CancelClose (as the code's Close does): closes its sheets, raises
  // Close, removes the window from the window list and destroys its controls on a later loop
  // turn.
  void Close();
  // Asks CancelClose(quitting) first; false when the window stays open.
  bool TryClose(bool quitting);
  // A close the program makes by itself (a window done with its work): as Close, but the
  // program runs on without the window even when it was the last one.
  void CloseOnItsOwn();
  bool IsOpen() const { return open_; }
  // An open window of its own, neither modal nor a sheet nor one that opted out: what keeps
  // the program running (hidden ones too: they are being made, or work and close themselves).
  bool KeepsProgramRunning() const;
  // A passing window (the about box) keeps nothing running and its close ends nothing.
  void SetKeepsProgramRunning(bool keeps) { keepsProgram_ = keeps; }
  // Shows the window application-modal; returns once it has closed.
  void ShowModal();
  // Lets a running ShowModal return now, the window still open.
  void EndModal();
  // Shows the window as a window-modal sheet of `owner` and returns at once.
  void ShowWithin(Window& owner);

  void AcceptTextDrop();
  void AcceptFileDrop(const std::string& fileType);
  bool AcceptsText() const { return acceptText_; }
  bool AcceptsFiles() const { return !fileTypes_.empty(); }

  // The menu bar shown in the window; the application's by default.
  void SetMenuBar(std::shared_ptr<MenuBar> bar);
  std::shared_ptr<MenuBar> GetMenuBar() const { return menuBar_; }

  // Controls by name (letter case ignored) and by name and index.
  Control* ControlNamed(const std::string& name, int index = -1) const;
  const std::vector<Control*>& Controls() const { return order_; }
  int ControlCount() const { return static_cast<int>(order_.size()); }
  // The focused control of this window, else nullptr.
  Control* FocusedControl() const;

  // The default and cancel buttons take Return/Enter and Escape.
  void SetDefaultButton(PushButton* b) { defaultButton_ = b; }
  void SetCancelButton(PushButton* b) { cancelButton_ = b; }

  // Every open window, front to back, floating windows first.
  static std::vector<Ref<Window>> List();
  static int Count();
  // The window at `i` of List(), nil when out of range.
  static Ref<Window> At(int i);
  // The frontmost non-floating window (the one menu commands go to), else the first.
  static Ref<Window> Front();

  // Events.
  std::function<void()> Opened;  // "Open" of a bound instance
  std::function<bool(bool quitting)> CancelClose;
  std::function<void()> Closed;
  std::function<void()> Activate;
  std::function<void()> Deactivate;
  std::function<void()> Moved;
  std::function<void()> Resized;
  std::function<void(DragItem& item, int action)> DropObject;
  // A contextual click on the background, or on a control that shows no menu of its own.
  std::function<bool(MenuItem& base, int x, int y)> ConstructContextualMenu;
  std::function<bool(MenuItem& chosen)> ContextualMenuAction;
  virtual void Event_Open();
  virtual bool Event_CancelClose(bool quitting);
  virtual void Event_Close();
  virtual void Event_Activate();
  virtual void Event_Deactivate();
  virtual void Event_Moved();
  virtual void Event_Resized();
  virtual void Event_DropObject(DragItem& item, int action);
  virtual bool Event_ConstructContextualMenu(MenuItem& base, int x, int y);
  virtual bool Event_ContextualMenuAction(MenuItem& chosen);

  QWidget* TopWidget() const;
  QWidget* Content() const;

  // Used by controls.
  void UpdateControlStates();
  void UpdateTabOrder();

  // Internal: called by the window widget.
  void HandleResize();
  void HandleMove();
  void HandleActivate(bool active);
  bool HandleCloseRequest();
  bool HandleContentKey(int qtKey);
  void HandleDrop(DragItem& item, int action);
  // True when the click was the window's menu's.
  bool HandleContextualClick(int x, int y);

 protected:
  // The frame: ApplyFrame and setters.
  virtual void Layout() {}
  // One add<T>(...) per control, in creation order.
  virtual void CreateControls() {}

  // Creates a control, registers it under `name` (and `index` for an array element) and
  // places it; returns a builder for the rest of its row.
  template <class T>
  ControlBuilder<T> add(const std::string& name, Rect r, unsigned locks = layout::LT) {
    return add<T>(name, -1, r, locks);
  }
  template <class T>
  ControlBuilder<T> add(const std::string& name, int index, Rect r, unsigned locks = layout::LT) {
    auto owned = std::make_unique<T>();
    T* c = owned.get();
    Adopt(std::move(owned), name, index, r, locks);
    return ControlBuilder<T>(*this, *c);
  }

 private:
  class Impl;
  void Adopt(std::unique_ptr<Control> c, const std::string& name, int index, Rect r,
             unsigned locks);
  void BringToFront();
  void ShowFirstFocus();
  // Next to the front window, for Placement::Beside at the first show.
  void PlaceBeside();
  // Moves the window so that its frame lies whole in its screen's work area (the screen it
  // mostly lies on, else the nearest); one larger than the area keeps its top left corner in.
  void KeepWholeOnScreen();
  // A visible window placed by the code is checked on the next turn, once the place and size
  // set one after the other are all in.
  void PlanWholeOnScreen();
  // Controls in tab order: by TabIndex within each container, a container before its own.
  std::vector<Control*> TabChain() const;
  void Relayout();
  void RaiseOpen();
  void DestroyControls();

  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> order_;
  std::map<std::pair<std::string, int>, Control*> byName_;
  std::shared_ptr<MenuBar> menuBar_;
  std::string title_;
  FrameKind kind_ = FrameKind::Document;
  bool menuBarVisible_ = true;
  int minW_ = 64, minH_ = 64, maxW_ = 32000, maxH_ = 32000;
  int laidW_ = 0, laidH_ = 0;  // the content size the controls were last placed for
  bool open_ = true;
  bool constructed_ = false;
  bool keepsProgram_ = true;
  bool wholeCheckPlanned_ = false;
  bool closingOnItsOwn_ = false;
  bool acceptText_ = false;
  std::vector<std::string> fileTypes_;
  PushButton* defaultButton_ = nullptr;
  PushButton* cancelButton_ = nullptr;
  Lifetime life_;
};

// Creates, builds and opens a window of class W.
template <class W, class... A>
Ref<W> NewWindow(A&&... args) {
  auto w = std::make_shared<W>(std::forward<A>(args)...);
  w->Construct();
  return Ref<W>(w);
}

// The open window of class W, or a new one: the implicit instance made on first reference.
template <class W>
Ref<W> SharedWindow() {
  for (auto& w : Window::List()) {
    if (auto mine = w.template As<W>()) return mine;
  }
  return NewWindow<W>();
}

}  // namespace pf
