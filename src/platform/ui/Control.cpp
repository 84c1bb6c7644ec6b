/*
 * Joins a control's stored state to its Qt widget and turns the widget's input into the control's
 * events. Setters store the value first and touch the widget only if it exists; Install makes the
 * widget and then applies geometry, font and state. From then on an event filter on the widget,
 * and on inner widgets given to HookInput, sends events to HandleEvent, which raises the Event_X
 * methods; their defaults call the bound functions. Visibility and enabling also depend on the
 * containers, so changes to them go through the window, which updates its controls.
 */
#include "platform/ui/Control.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

#include "platform/core/CatchAtEnd.h"
#include "platform/ui/ContextualMenu.h"
#include "platform/ui/FontMap.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

namespace pf {

// The widget property that holds the Control pointer; FromWidget reads it to get from a widget
// back to its control.
constexpr const char* kControlProperty = "pfControl";

// Routes the widget's input to the control's events.
class ControlHook : public QObject {
 public:
  explicit ControlHook(Control& c) : c_(c) {}
  bool eventFilter(QObject* target, QEvent* e) override { return c_.HandleEvent(target, e); }

 private:
  Control& c_;
};

// Must be called from inside a catch block: std::current_exception is empty elsewhere.
void ReportControlError(const Control& c, const char* event) {
  ReportRuntimeError({}, c.Name() + "_" + event, std::current_exception());
}

Control::Control() = default;

// The property and the filters go before the widget does, so that events sent while it is being
// deleted no longer reach a control that is half destroyed.
Control::~Control() {
  if (alive_) {
    widget_->setProperty(kControlProperty, QVariant());
    widget_->removeEventFilter(hook_.get());
    for (const QPointer<QWidget>& w : inputs_)
      if (w) w->removeEventFilter(hook_.get());
    delete widget_;
  }
}

void Control::Install(Window& window, const std::string& name, int index) {
  window_ = &window;
  name_ = name;
  index_ = index;
  // Before CreateWidget: a list or text area hooks its viewport from there.
  hook_ = std::make_unique<ControlHook>(*this);
  // widget_ is still unset while CreateWidget runs, so setters called from there only store their
  // values.
  widget_ = CreateWidget(window.Content());
  alive_ = widget_;
  widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  widget_->installEventFilter(hook_.get());
  widget_->setContextMenuPolicy(Qt::PreventContextMenu);
  ApplyGeometry();
  ApplyFont();
  UpdateState();
}

void Control::HookInput(QWidget* w) {
  w->installEventFilter(hook_.get());
  w->setContextMenuPolicy(Qt::PreventContextMenu);
  inputs_.emplace_back(w);
}

// Climbs from an inner widget, such as a viewport, to the nearest one that carries a control. The
// window itself is still checked, but the search doesn't go on into the window's parent. Null when
// nothing is found or `w` is null.
Control* Control::FromWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<Control*>(v.value<void*>());
    if (w->isWindow()) break;
  }
  return nullptr;
}

void Control::SetLeft(int v) {
  rect_.left = v;
  ApplyGeometry();
}
void Control::SetTop(int v) {
  rect_.top = v;
  ApplyGeometry();
}
void Control::SetWidth(int v) {
  rect_.width = v;
  ApplyGeometry();
}
void Control::SetHeight(int v) {
  rect_.height = v;
  ApplyGeometry();
}
void Control::SetBounds(Rect r) {
  rect_ = r;
  ApplyGeometry();
}

void Control::ApplyGeometry() {
  // Only the widget's size is held at 0 or more. rect_ keeps a negative size, so ApplyResize goes
  // on from the true value when the window grows again.
  if (widget_)
    widget_->setGeometry(rect_.left, rect_.top, std::max(0, rect_.width),
                         std::max(0, rect_.height));
}

void Control::ApplyResize(int dw, int dh) {
  SetBounds(ApplyLocks(rect_, locks_, dw, dh));
}

void Control::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  if (window_) window_->UpdateControlStates();
}

void Control::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  if (window_) window_->UpdateControlStates();
}

// Needs the control and all its containers to be visible. With a panelIndex_ above 0, the nearest
// container that reports a page decides: pages count from 0 and panelIndex_ from 1, so panelIndex_
// 2 shows on page 1. A panelIndex_ of 0 shows on every page, and so does a control none of whose
// containers has pages.
bool Control::EffectivelyVisible() const {
  if (!visible_) return false;
  if (container_ && !container_->EffectivelyVisible()) return false;
  if (panelIndex_ > 0) {
    for (const Control* p = container_; p; p = p->container_) {
      if (p->ShownPage() >= 0) return p->ShownPage() + 1 == panelIndex_;
    }
  }
  return true;
}

bool Control::EffectivelyEnabled() const {
  return enabled_ && (!container_ || container_->EffectivelyEnabled());
}

void Control::UpdateState() {
  if (!widget_) return;
  widget_->setVisible(EffectivelyVisible());
  widget_->setEnabled(EffectivelyEnabled());
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents, ClickThrough());
}

void Control::SetTabIndex(int v) {
  tabIndex_ = v;
  if (window_) window_->UpdateTabOrder();
}

// Turning the stop off also takes away focus by click, as NoFocus covers both.
void Control::SetTabStop(bool v) {
  tabStop_ = v;
  if (widget_ && !v) widget_->setFocusPolicy(Qt::NoFocus);
}

void Control::SetHelpTag(const std::string& text) {
  helpTag_ = text;
  if (!widget_) return;
  if (text.empty()) {
    widget_->setToolTip({});
    return;
  }
  // Escaped and wrapped so that Qt never guesses rich text in a server's words; pre-wrap
  // keeps runs of spaces as plain text shows them.
  QString t = QString::fromStdString(text).toHtmlEscaped();
  // CR LF is replaced first, or it would give two breaks. The tags are added after the escaping,
  // which would otherwise turn them into visible text.
  t.replace("\r\n", "<br>").replace('\r', "<br>").replace('\n', "<br>");
  widget_->setToolTip("<qt><p style=\"white-space:pre-wrap\">" + t + "</p></qt>");
}

void Control::SetTextFont(const std::string& name) {
  font_ = name;
  ApplyFont();
}
void Control::SetTextSize(int points) {
  textSize_ = points;
  ApplyFont();
}
void Control::SetBold(bool b) {
  bold_ = b;
  ApplyFont();
}

QFont Control::MakeFont() const {
  return FontFor(font_, textSize_, bold_);
}

void Control::ApplyFont() {
  if (widget_) FontChanged(MakeFont());
}

void Control::FontChanged(const QFont& font) {
  widget_->setFont(font);
}

void Control::SetContainer(Control* container, int panelIndex) {
  container_ = container;
  panelIndex_ = panelIndex;
  if (window_) window_->UpdateControlStates();
}

void Control::SetFocus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

// Goes through FromWidget so that focus on an inner widget counts as the control's.
bool Control::HasFocus() const {
  return widget_ && Control::FromWidget(QApplication::focusWidget()) == this;
}

bool Control::PointerInside() const {
  return widget_ && widget_->isVisible() &&
         widget_->rect().contains(widget_->mapFromGlobal(QCursor::pos()));
}

void Control::Refresh() {
  if (widget_) widget_->update();
}

void Control::AcceptTextDrop() {
  acceptText_ = true;
  if (widget_) widget_->setAcceptDrops(true);
}

void Control::AcceptFileDrop(const std::string& fileType) {
  fileTypes_.push_back(fileType);
  if (widget_) widget_->setAcceptDrops(true);
}

void Control::Event_Open() {
  if (Open) Open();
}
void Control::Event_GotFocus() {
  if (GotFocus) GotFocus();
}
void Control::Event_LostFocus() {
  if (LostFocus) LostFocus();
}
// Without a bound function the answer is false, which HandleEvent takes as not handled; the other
// bool events work alike.
bool Control::Event_MouseDown(int x, int y) {
  return MouseDown && MouseDown(x, y);
}
void Control::Event_MouseUp(int x, int y) {
  if (MouseUp) MouseUp(x, y);
}
bool Control::Event_KeyDown(const std::string& key) {
  return KeyDown && KeyDown(key);
}
void Control::Event_DropObject(DragItem& item, int action) {
  if (DropObject) DropObject(item, action);
}
bool Control::Event_ConstructContextualMenu(MenuItem& base, int x, int y) {
  return ConstructContextualMenu && ConstructContextualMenu(base, x, y);
}
bool Control::Event_ContextualMenuAction(MenuItem& chosen) {
  return ContextualMenuAction && ContextualMenuAction(chosen);
}

// Gives the named keys a one-character code and other keys the text they typed. Return and the
// keypad's Enter stay distinct, \r and \x03. A key that types nothing, such as Shift alone, gives
// an empty string, and HandleEvent then raises no KeyDown.
std::string Control::KeyText(int key, const std::string& text) {
  switch (key) {
    case Qt::Key_Return:
      return "\r";
    case Qt::Key_Enter:
      return "\x03";
    case Qt::Key_Backspace:
      return "\x08";
    case Qt::Key_Tab:
      return "\t";
    case Qt::Key_Escape:
      return "\x1b";
    case Qt::Key_Delete:
      return "\x7f";
    case Qt::Key_Left:
      return "\x1c";
    case Qt::Key_Right:
      return "\x1d";
    case Qt::Key_Up:
      return "\x1e";
    case Qt::Key_Down:
      return "\x1f";
    case Qt::Key_Home:
      return "\x01";
    case Qt::Key_End:
      return "\x04";
    case Qt::Key_PageUp:
      return "\x0b";
    case Qt::Key_PageDown:
      return "\x0c";
    default:
      return text;
  }
}

// False means the handler declined and the event may go on. `chosen` points into `base`, so the
// action has to be raised before this returns. Closing the menu without a choice still counts as
// handled, and the action's own answer is ignored.
bool Control::RaiseContextual(int x, int y) {
  MenuItem base;
  if (!Raise("ConstructContextualMenu", [&] { return Event_ConstructContextualMenu(base, x, y); }))
    return false;
  // A true answer shows the menu, even one left empty.
  if (base.Count() == 0) return true;
  MenuItem* chosen = base.PopUp(widget_);
  if (chosen) Raise("ContextualMenuAction", [&] { return Event_ContextualMenuAction(*chosen); });
  return true;
}

// The pointer's place when it is over the widget, else the widget's centre, in widget coordinates.
QPoint Control::MenuKeyPoint() const {
  const QPoint p = widget_->mapFromGlobal(QCursor::pos());
  return widget_->rect().contains(p) ? p : widget_->rect().center();
}

// The Menu key is a right-click at the control's menu point, and the menu opens there: a
// field's MouseDown opens its menu as for the click. Left alone, the key climbs to the window.
bool Control::RaiseMenuKey() {
  const QPoint p = MenuKeyPoint();
  MenuItem::PlaceScope place(widget_->mapToGlobal(p));
  const bool wasContextual = IsContextualClick();
  // Makes IsContextualClick answer true for handlers run by the key; the earlier answer is put
  // back afterwards, as no mouse button went down.
  NoteMouseDown(true);
  // A MouseDown that answers true has dealt with the key, so the constructed menu is tried only
  // after a false.
  const bool shown = Raise("MouseDown", [&] { return Event_MouseDown(p.x(), p.y()); }) ||
                     RaiseContextual(p.x(), p.y());
  NoteMouseDown(wasContextual);
  return shown;
}

// True when an event at the widget lies over a hooked inner widget, whose filter has already seen
// it. Without this check one click in a list would raise MouseDown twice. An event aimed at the
// inner widget itself has another target and gives false.
bool Control::CameThroughInput(QObject* target, QPoint pos) const {
  if (target != widget_) return false;
  for (QWidget* w = widget_->childAt(pos); w && w != widget_; w = w->parentWidget())
    for (const QPointer<QWidget>& in : inputs_)
      if (in == w) return true;
  return false;
}

// Returning true consumes the event; false lets the widget handle it as usual. Targets are the
// widget and the hooked inner widgets, so each case decides which of them it listens to.
bool Control::HandleEvent(QObject* target, QEvent* e) {
  auto* tw = qobject_cast<QWidget*>(target);
  switch (e->type()) {
    case QEvent::FocusIn:
      if (target == widget_) Raise("GotFocus", [&] { Event_GotFocus(); });
      return false;
    case QEvent::FocusOut:
      if (target == widget_) Raise("LostFocus", [&] { Event_LostFocus(); });
      return false;
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      // A press the viewport left alone climbs to the widget: it was raised already.
      if (CameThroughInput(target, me->position().toPoint())) return false;
      // Ctrl+click and Shift+click are the list's: they add to the selection and extend it.
      const bool contextual = me->button() == Qt::RightButton;
      NoteMouseDown(contextual);
      // Puts the point into the control's coordinates even when an inner widget was hit: with a
      // viewport at (2, 20) inside the control, a press at (5, 5) in it becomes (7, 25).
      const QPoint p = tw ? tw->mapTo(widget_->window(), me->position().toPoint()) -
                                widget_->mapTo(widget_->window(), QPoint(0, 0))
                          : me->position().toPoint();
      // A handled press never reaches the widget, so a button or list doesn't react to it.
      // Otherwise a right press tries the contextual menu and any other press goes on to the
      // widget.
      if (Raise("MouseDown", [&] { return Event_MouseDown(p.x(), p.y()); })) return true;
      return contextual && RaiseContextual(p.x(), p.y());
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      if (CameThroughInput(target, me->position().toPoint())) return false;
      const QPoint p = tw ? tw->mapTo(widget_->window(), me->position().toPoint()) -
                                widget_->mapTo(widget_->window(), QPoint(0, 0))
                          : me->position().toPoint();
      Raise("MouseUp", [&] { Event_MouseUp(p.x(), p.y()); });
      // The release goes on to the widget whatever the handler did.
      return false;
    }
    case QEvent::KeyPress: {
      // A key a viewport leaves alone climbs to the widget: raised there, once.
      if (target != widget_) return false;
      auto* ke = static_cast<QKeyEvent*>(e);
      // The Menu key is answered here and never raises KeyDown.
      if (ke->key() == Qt::Key_Menu) return RaiseMenuKey();
      const std::string key = KeyText(ke->key(), ke->text().toStdString());
      if (key.empty()) return false;
      return Raise("KeyDown", [&] { return Event_KeyDown(key); });
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* de = static_cast<QDragMoveEvent*>(e);
      if (de->source() &&
          (de->source() == widget_ || widget_->isAncestorOf(qobject_cast<QWidget*>(de->source()))))
        return false;  // a move inside the control: the widget reorders
      // The answer is given in full here, so true is returned even for a refusal: the widget's own
      // drop handling must not take up what the control turned down.
      if (DragItem::Takes(*de->mimeData(), acceptText_, !fileTypes_.empty()))
        DragItem::AcceptAsCopy(*de);
      else
        de->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      if (de->source() &&
          (de->source() == widget_ || widget_->isAncestorOf(qobject_cast<QWidget*>(de->source()))))
        return false;
      // Tested again at the drop, with the same rule as while dragging, before the data is read.
      if (!DragItem::Takes(*de->mimeData(), acceptText_, !fileTypes_.empty())) {
        de->ignore();
        return true;
      }
      // Qt gives a source only for drags begun in this application, so the second argument tells
      // those from drags out of other programs.
      DragItem item = DragItem::FromMime(*de->mimeData(), de->source() != nullptr);
      const QPoint p = tw ? tw->mapTo(widget_, de->position().toPoint()) : QPoint();
      item.SetDropPoint(p.x(), p.y());
      DragItem::AcceptAsCopy(*de);
      Raise("DropObject", [&] { Event_DropObject(item, de->dropAction() == Qt::MoveAction); });
      return true;
    }
    default:
      return false;
  }
}

}  // namespace pf
