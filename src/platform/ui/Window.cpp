#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/core/CatchAtEnd.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EventWindow.h"
#include "platform/ui/MenuBar.h"
#include "platform/ui/MenuCommands.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/NestedLoops.h"
#include "platform/ui/PushButton.h"

namespace pf {
namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Open windows, front to back; a shared window is kept alive while it is open.
struct Entry {
  Window* window;
  std::shared_ptr<Window> keep;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> list;
  return list;
}

// Objects released on a later loop turn. A posted functor owns nothing, so Qt never runs a
// widget destructor while it tears its event queue down; a post routine empties what is left.
std::vector<std::shared_ptr<void>>& Graves() {
  static std::vector<std::shared_ptr<void>> graves;
  return graves;
}

void FlushGraves() {
  // The code after a menu's, a drag's or a box's loop may still use what was buried during it.
  if (NestedLoops::Count() > 0) {
    static bool waiting = false;
    if (!std::exchange(waiting, true))
      NestedLoops::WhenNoneLeft([] {
        waiting = false;
        FlushGraves();
      });
    return;
  }
  while (!Graves().empty()) {
    std::vector<std::shared_ptr<void>> now = std::move(Graves());
    Graves().clear();
    for (auto& g : now) g.reset();  // in order: controls before their window
  }
}

void Bury(std::shared_ptr<void> p) {
  static bool routine = false;
  if (!routine) {
    qAddPostRoutine(&FlushGraves);
    routine = true;
  }
  Graves().push_back(std::move(p));
  QTimer::singleShot(0, qApp, &FlushGraves);
}

class ContentWidget : public QWidget {
 public:
  ContentWidget(Window& w, QWidget* parent) : QWidget(parent), w_(w) {
    setContextMenuPolicy(Qt::PreventContextMenu);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Menu && MenuKey()) return;
    if (!w_.HandleContentKey(e->key())) QWidget::keyPressEvent(e);
  }
  // Presses on the background, and those a control's widget left alone, arrive here.
  void mousePressEvent(QMouseEvent* e) override {
    const bool contextual = e->button() == Qt::RightButton;
    const QPoint p = e->position().toPoint();
    if (contextual && w_.HandleContextualClick(p.x(), p.y()))
      e->accept();
    else
      QWidget::mousePressEvent(e);
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    // A zone that the last drag dropped on counts as left by now: a new drag came in.
    DragOver(nullptr);
    Accept(e);
    if (e->isAccepted()) DragOver(CanvasAt(e->position().toPoint()));
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    Accept(e);
    if (e->isAccepted()) DragOver(CanvasAt(e->position().toPoint()));
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { DragOver(nullptr); }
  // The zone a drop lands on stays entered: the pointer is still over it.
  void dropEvent(QDropEvent* e) override {
    if (!DragItem::Takes(*e->mimeData(), w_.AcceptsText(), w_.AcceptsFiles())) {
      e->ignore();
      return;
    }
    DragItem item = DragItem::FromMime(*e->mimeData(), e->source() != nullptr);
    item.SetDropPoint(e->position().toPoint().x(), e->position().toPoint().y());
    DragItem::AcceptAsCopy(*e);
    w_.HandleDrop(item, e->dropAction() == Qt::MoveAction);
  }

 private:
  // The Menu key that no control took: the background's menu, where the pointer is or in the
  // middle of the window.
  bool MenuKey() {
    QPoint p = mapFromGlobal(QCursor::pos());
    if (!rect().contains(p)) p = rect().center();
    MenuItem::PlaceScope place(mapToGlobal(p));
    return w_.HandleContextualClick(p.x(), p.y());
  }
  void Accept(QDragMoveEvent* e) {
    if (DragItem::Takes(*e->mimeData(), w_.AcceptsText(), w_.AcceptsFiles()))
      DragItem::AcceptAsCopy(*e);
    else
      e->ignore();
  }
  // While another program drags over the window the toolkit tells its canvases nothing; a
  // canvas the drag passes over counts as the pointer over it (enter, then exit).
  QWidget* CanvasAt(QPoint p) const {
    for (QWidget* c = childAt(p); c && c != this; c = c->parentWidget())
      if (dynamic_cast<Canvas*>(Control::FromWidget(c))) return c;
    return nullptr;
  }
  void DragOver(QWidget* zone) {
    if (zone == dragZone_) return;
    Pointer(dragZone_, 1);
    dragZone_ = zone;
    Pointer(dragZone_, 0);
  }
  static void Pointer(QWidget* zone, int kind) {
    if (auto* c = zone ? dynamic_cast<Canvas*>(Control::FromWidget(zone)) : nullptr)
      c->Pointer(kind, 0, 0);
  }

  Window& w_;
  QPointer<QWidget> dragZone_;
};

class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(Window& w) : w_(w) { frames_.start(); }
  bool closing = false;

 protected:
  // A window whose controls change many times a second (a queue of small files) is painted
  // at most once a frame: what changed meanwhile waits for the next one. Painting each
  // change costs more than the transfers themselves.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::UpdateRequest) return QWidget::event(e);
    constexpr qint64 kFrameMs = 16;
    const qint64 since = frames_.elapsed() - painted_;
    if (since < kFrameMs) {
      if (!waiting_) {
        waiting_ = true;
        QTimer::singleShot(static_cast<int>(kFrameMs - since), this, [this] {
          waiting_ = false;
          QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest),
                                      Qt::LowEventPriority);
        });
      }
      return true;
    }
    painted_ = frames_.elapsed();
    return QWidget::event(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    w_.HandleResize();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    w_.HandleMove();
  }
  void closeEvent(QCloseEvent* e) override {
    if (closing || w_.HandleCloseRequest())
      e->accept();
    else
      e->ignore();
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange) w_.HandleActivate(isActiveWindow());
    QWidget::changeEvent(e);
  }

 private:
  Window& w_;
  QElapsedTimer frames_;
  qint64 painted_ = -1000;  // when the window was last painted
  bool waiting_ = false;    // a paint is planned for the next frame
};

}  // namespace

class Window::Impl {
 public:
  explicit Impl(Window& w) : top(new FrameWidget(w)) {
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    content = new ContentWidget(w, top);
  }
  ~Impl() { delete top.data(); }
  int MenuHeight() const { return bar && !bar->isHidden() ? bar->sizeHint().height() : 0; }

  QPointer<FrameWidget> top;
  QWidget* content = nullptr;
  QMenuBar* bar = nullptr;
  QEventLoop* modalLoop = nullptr;
  QPoint lastPos;  // where the last Moved left the frame
  bool visibleWanted = true;
  bool shown = false;
  bool broughtForward = false;  // by Show, until the activation it asked for
  Placement placement = Placement::MainScreen;
};

Window::Window() : impl_(std::make_unique<Impl>(*this)) {
  if (Application* app = Application::Instance()) menuBar_ = app->GetMenuBar();
  InstallMenuShortcuts();
  impl_->top->resize(300, 300);
}

Window::~Window() {
  if (impl_->modalLoop) impl_->modalLoop->quit();
  auto& reg = Registry();
  reg.erase(
      std::remove_if(reg.begin(), reg.end(), [&](const Entry& e) { return e.window == this; }),
      reg.end());
  byName_.clear();
  order_.clear();
  controls_.clear();
}

QWidget* Window::TopWidget() const {
  return impl_->top;
}
QWidget* Window::Content() const {
  return impl_->content;
}

void Window::Construct() {
  if (constructed_) return;
  Registry().insert(Registry().begin(), Entry{this, weak_from_this().lock()});
  Layout();
  if (menuBarVisible_ && menuBar_ && !impl_->bar) {
    // The frame was sized for the content alone; the bar goes on top of it.
    const int h = Height();
    impl_->bar = menuBar_->CreateWidget(impl_->top);
    SetMinWidth(minW_);  // the menu bar adds to the frame's limits
    SetMaxWidth(maxW_);
    SetHeight(h);
  }
  Relayout();
  laidW_ = Width();
  laidH_ = Height();
  CreateControls();
  constructed_ = true;
  UpdateTabOrder();
  UpdateControlStates();
  // Qt reports the frame's first placement when the window is first shown: that is no move.
  impl_->lastPos = impl_->top->pos();
  for (Control* c : std::vector<Control*>(order_)) c->Raise("Open", [&] { c->Event_Open(); });
  if (impl_->visibleWanted && open_) Show();
  if (open_) RaiseOpen();
  // Handlers bound by now decide which controls let clicks through.
  if (open_) UpdateControlStates();
}

void Window::RaiseOpen() {
  EventWindowScope scope(this);
  CatchAtEnd("Open", [&] { Event_Open(); });
}

void Window::ApplyFrame(const WindowFrame& f) {
  kind_ = f.kind;
  SetTitle(f.title);
  menuBarVisible_ =
      f.menuBar && (f.kind == FrameKind::Document || f.kind == FrameKind::Textured ||
                    f.kind == FrameKind::Floating || f.kind == FrameKind::GlobalFloating);
  Qt::WindowFlags flags = Qt::Window;
  switch (f.kind) {
    case FrameKind::Floating:
    case FrameKind::GlobalFloating:
      flags = Qt::Tool | Qt::WindowStaysOnTopHint;
      break;
    case FrameKind::MovableModal:
    case FrameKind::ModalDialog:
    case FrameKind::Sheet:
      flags = Qt::Dialog;
      break;
    case FrameKind::PlainBox:
      flags = Qt::Window | Qt::FramelessWindowHint;
      break;
    default:
      break;
  }
  if (!f.closeBox) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  impl_->top->setWindowFlags(flags);
  if (f.kind == FrameKind::MovableModal || f.kind == FrameKind::ModalDialog)
    impl_->top->setWindowModality(Qt::ApplicationModal);
  minW_ = f.minWidth;
  minH_ = f.minHeight;
  maxW_ = f.maxWidth > 0 ? f.maxWidth : 32000;
  maxH_ = f.maxHeight > 0 ? f.maxHeight : 32000;
  if (!f.resizable) {
    minW_ = maxW_ = f.width;
    minH_ = maxH_ = f.height;
  }
  SetMinWidth(minW_);
  SetMaxWidth(maxW_);
  impl_->top->resize(f.width, f.height + impl_->MenuHeight());
  impl_->visibleWanted = f.visible;
  impl_->placement = f.placement;
  if (f.placement == Placement::MainScreen || f.placement == Placement::ParentScreen) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect a = s->availableGeometry();
      impl_->top->move(a.center().x() - f.width / 2, a.center().y() - f.height / 2);
    }
  }
  Relayout();
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  impl_->top->setWindowTitle(QString::fromStdString(title));
}

bool Window::IsFloating() const {
  return kind_ == FrameKind::Floating || kind_ == FrameKind::GlobalFloating;
}

int Window::Left() const {
  return impl_->content->mapToGlobal(QPoint(0, 0)).x();
}
int Window::Top() const {
  return impl_->content->mapToGlobal(QPoint(0, 0)).y();
}
int Window::Width() const {
  return impl_->top->width();
}
int Window::Height() const {
  return impl_->top->height() - impl_->MenuHeight();
}

void Window::SetLeft(int v) {
  impl_->top->move(impl_->top->pos() + QPoint(v - Left(), 0));
  PlanWholeOnScreen();
}
void Window::SetTop(int v) {
  impl_->top->move(impl_->top->pos() + QPoint(0, v - Top()));
  PlanWholeOnScreen();
}
void Window::SetWidth(int v) {
  impl_->top->resize(v, impl_->top->height());
  Relayout();
  PlanWholeOnScreen();
}
void Window::SetHeight(int v) {
  impl_->top->resize(impl_->top->width(), v + impl_->MenuHeight());
  Relayout();
  PlanWholeOnScreen();
}

void Window::SetMinWidth(int v) {
  minW_ = v;
  impl_->top->setMinimumSize(minW_, minH_ + impl_->MenuHeight());
}
void Window::SetMinHeight(int v) {
  minH_ = v;
  SetMinWidth(minW_);
}
void Window::SetMaxWidth(int v) {
  maxW_ = v;
  impl_->top->setMaximumSize(maxW_, maxH_ + impl_->MenuHeight());
  Relayout();
}
void Window::SetMaxHeight(int v) {
  maxH_ = v;
  SetMaxWidth(maxW_);
}

void Window::KeepBottomOnScreen() {
  QScreen* screen = impl_->top->screen() ? impl_->top->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = impl_->top->frameGeometry();
  const int up = std::min(frame.bottom() - area.bottom(), frame.top() - area.top());
  if (up > 0) impl_->top->move(impl_->top->pos() - QPoint(0, up));
}

void Window::AnimateFrame(int left, int top, int width, int height, int ms) {
  const int mh = impl_->MenuHeight();
  const QPoint frameOffset = impl_->top->pos() - QPoint(Left(), Top());
  if (ms > 0 && impl_->top->isVisible()) {
    QPropertyAnimation anim(impl_->top.data(), "geometry");
    anim.setDuration(ms);
    anim.setStartValue(impl_->top->geometry());
    anim.setEndValue(QRect(impl_->top->geometry().topLeft() + QPoint(left - Left(), top - Top()),
                           QSize(width, height + mh)));
    QEventLoop loop;
    QObject::connect(&anim, &QPropertyAnimation::finished, &loop, &QEventLoop::quit);
    NestedLoops::Scope scope(NestedLoops::Kind::Modal, impl_->top, [&anim, &loop] {
      anim.stop();
      loop.quit();
    });
    anim.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  (void)frameOffset;
  SetTop(top);
  SetLeft(left);
  SetWidth(width);
  SetHeight(height);
  impl_->top->update();
}

void Window::Relayout() {
  const int mh = impl_->MenuHeight();
  const QSize s = impl_->top->size();
  if (impl_->bar) impl_->bar->setGeometry(0, 0, s.width(), mh);
  impl_->content->setGeometry(0, mh, s.width(), std::max(0, s.height() - mh));
  const int w = s.width(), h = std::max(0, s.height() - mh);
  if (!constructed_ && order_.empty()) {
    laidW_ = w;
    laidH_ = h;
    return;
  }
  if (w == laidW_ && h == laidH_) return;
  const int dw = w - laidW_, dh = h - laidH_;
  laidW_ = w;
  laidH_ = h;
  for (Control* c : order_) c->ApplyResize(dw, dh);
  if (constructed_) CatchAtEnd("Resized", [&] { Event_Resized(); });
}

void Window::HandleResize() {
  Relayout();
}

void Window::HandleMove() {
  if (!constructed_ || !open_ || impl_->top->pos() == impl_->lastPos) return;
  impl_->lastPos = impl_->top->pos();
  CatchAtEnd("Moved", [&] { Event_Moved(); });
}

void Window::HandleActivate(bool active) {
  if (!open_ || !constructed_) return;
  if (active) {
    BringToFront();
    if (std::exchange(impl_->broughtForward, false)) RaiseNoticeBoxes();
    CatchAtEnd("Activate", [&] { Event_Activate(); });
  } else {
    CatchAtEnd("Deactivate", [&] { Event_Deactivate(); });
  }
}

bool Window::HandleCloseRequest() {
  if (!open_) return true;
  return TryClose(false);
}

bool Window::HandleContentKey(int key) {
  PushButton* b = nullptr;
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    b = defaultButton_;
  else if (key == Qt::Key_Escape)
    b = cancelButton_;
  if (!b || !b->EffectivelyVisible() || !b->EffectivelyEnabled()) return false;
  b->Push();
  return true;
}

void Window::HandleDrop(DragItem& item, int action) {
  EventWindowScope scope(this);
  CatchAtEnd("DropObject", [&] { Event_DropObject(item, action); });
}

bool Window::HandleContextualClick(int x, int y) {
  if (!open_) return false;
  EventWindowScope scope(this);
  MenuItem base;
  if (!CatchAtEnd("ConstructContextualMenu",
                  [&] { return Event_ConstructContextualMenu(base, x, y); }))
    return false;
  if (base.Count() == 0) return true;
  if (MenuItem* chosen = base.PopUp(impl_->top))
    CatchAtEnd("ContextualMenuAction", [&] { return Event_ContextualMenuAction(*chosen); });
  return true;
}

bool Window::Visible() const {
  return impl_->top && impl_->top->isVisible();
}

void Window::BringToFront() {
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [&](const Entry& e) { return e.window == this; });
  if (it == reg.end() || it == reg.begin()) return;
  Entry e = *it;
  reg.erase(it);
  reg.insert(reg.begin(), e);
}

void Window::Show() {
  if (!open_) return;
  const bool first = !impl_->shown;
  impl_->shown = true;
  if (first && impl_->placement == Placement::Beside && !impl_->top->testAttribute(Qt::WA_Moved))
    PlaceBeside();
  KeepWholeOnScreen();
  impl_->top->show();
  PlanWholeOnScreen();  // again once the frame the window got is known
  impl_->top->raise();
  impl_->top->activateWindow();
  // A notice waiting for its OK stays in sight over the window brought forward, now and once
  // the activation has come (it raises the window again).
  RaiseNoticeBoxes();
  impl_->broughtForward = true;
  BringToFront();
  if (first) ShowFirstFocus();
}

void Window::PlaceBeside() {
  QWidget* top = impl_->top;
  // The program's other windows in sight, the front one first.
  std::vector<QRect> others;
  const Window* front = nullptr;
  for (const Ref<Window>& w : List()) {
    if (w.get() != this && w->impl_->top->isVisible() && !w->IsFloating() &&
        w->KeepsProgramRunning()) {
      if (!front) front = w.get();
      others.push_back(w->impl_->top->frameGeometry());
    }
  }
  QScreen* screen = front ? front->impl_->top->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = top->frameGeometry().size();
  if (!front) {
    top->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    return;
  }
  // Right of, below or left of one of them, kept on the screen: the place over the least of
  // them, so that their menu bars and entry fields stay in sight where anything can.
  constexpr int kGap = 8;
  constexpr int kStepX = 32, kStepY = 64;  // past a menu bar and a row of controls
  const auto onScreen = [&](QPoint p) {
    p.setX(std::clamp(p.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    p.setY(std::clamp(p.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return p;
  };
  const auto covered = [&](const QPoint& p) {
    long long sum = 0;
    for (const QRect& o : others) {
      const QRect in = o.intersected(QRect(p, size));
      if (!in.isEmpty()) sum += 1LL * in.width() * in.height();
    }
    return sum;
  };
  QPoint best = onScreen(others.front().topLeft() + QPoint(kStepX, kStepY));
  long long least = covered(best);
  for (const QRect& f : others) {
    for (const QPoint& p :
         {QPoint(f.right() + 1 + kGap, f.top()), QPoint(f.left(), f.bottom() + 1 + kGap),
          QPoint(f.left() - kGap - size.width(), f.top())}) {
      const QPoint placed = onScreen(p);
      if (const long long c = covered(placed); c < least) {
        least = c;
        best = placed;
      }
    }
  }
  top->move(best);
}

void Window::KeepWholeOnScreen() {
  QWidget* top = impl_->top;
  if (top->parentWidget()) return;  // a sheet goes with its owner
  const QRect frame = top->frameGeometry();
  QScreen* screen = nullptr;
  long long most = 0;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect in = s->geometry().intersected(frame);
    const long long area = in.isEmpty() ? 0 : 1LL * in.width() * in.height();
    if (area > most) {
      most = area;
      screen = s;
    }
  }
  if (!screen) {  // off every screen: the nearest one
    long long nearest = -1;
    const QPoint c = frame.center();
    for (QScreen* s : QGuiApplication::screens()) {
      const QRect g = s->geometry();
      const long long dx = c.x() < g.left() ? g.left() - c.x() : std::max(0, c.x() - g.right());
      const long long dy = c.y() < g.top() ? g.top() - c.y() : std::max(0, c.y() - g.bottom());
      if (nearest < 0 || dx * dx + dy * dy < nearest) {
        nearest = dx * dx + dy * dy;
        screen = s;
      }
    }
  }
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const int x =
      std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
  const int y =
      std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
  if (x != frame.left() || y != frame.top())
    top->move(top->pos() + QPoint(x - frame.left(), y - frame.top()));
}

void Window::PlanWholeOnScreen() {
  if (wholeCheckPlanned_ || !impl_->top->isVisible()) return;
  wholeCheckPlanned_ = true;
  Post(
      life_,
      [this] {
        wholeCheckPlanned_ = false;
        if (open_ && impl_->top->isVisible()) KeepWholeOnScreen();
      },
      "KeepWholeOnScreen");
}

void Window::ShowFirstFocus() {
  // Qt shows a focus ring only after a Tab; the window's first focus is shown from the start,
  // on the control Open focused or else the first in tab order.
  impl_->top->setAttribute(Qt::WA_KeyboardFocusChange);
  if (impl_->top->focusWidget()) return;
  for (Control* c : TabChain()) {
    QWidget* w = c->Widget();
    if (w && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(impl_->top) && w->isEnabled()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void Window::Hide() {
  impl_->top->hide();
}

bool Window::TryClose(bool quitting) {
  if (!open_) return true;
  if (CatchAtEnd("CancelClose", [&] { return Event_CancelClose(quitting); })) return false;
  Close();
  return true;
}

void Window::CloseOnItsOwn() {
  closingOnItsOwn_ = true;
  Close();
}

bool Window::KeepsProgramRunning() const {
  if (!open_ || !keepsProgram_ || kind_ == FrameKind::MovableModal ||
      kind_ == FrameKind::ModalDialog || kind_ == FrameKind::Sheet)
    return false;
  const FrameWidget* top = impl_->top.data();
  return top && !top->parentWidget() && top->windowModality() == Qt::NonModal;
}

void Window::Close() {
  if (!open_) return;
  const bool kept = KeepsProgramRunning();
  open_ = false;
  // Its sheets close first: their widgets are children of this window's.
  for (auto& w : List())
    if (w.get() != this && w->impl_->top && w->impl_->top->parentWidget() == impl_->top) w->Close();
  CatchAtEnd("Close", [&] { Event_Close(); });
  if (FrameWidget* top = impl_->top.data()) {
    top->closing = true;
    top->hide();
    // A closed sheet leaves its owner, which may be released first.
    if (top->parentWidget()) top->setParent(nullptr, top->windowFlags());
  }
  if (impl_->modalLoop) impl_->modalLoop->quit();
  // A menu, drag or box of this window ends first; what runs after it finds the controls.
  NestedLoops::EndWithin(impl_->top);
  DestroyControls();
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [&](const Entry& e) { return e.window == this; });
  if (it != reg.end()) {
    // Released on a later turn: the caller may be a handler of this very window.
    auto keep = std::move(it->keep);
    reg.erase(it);
    if (keep) Bury(std::move(keep));
  }
  if (Application* app = Application::Instance(); app && kept && !closingOnItsOwn_)
    app->NoteWindowClosed();
}

void Window::DestroyControls() {
  // Controls die on a later loop turn, so the handler that closed the window can return
  // through them; the registry forgets them now, so accessors give nil at once.
  auto graveyard = std::make_shared<std::vector<std::unique_ptr<Control>>>(std::move(controls_));
  controls_.clear();
  order_.clear();
  byName_.clear();
  defaultButton_ = cancelButton_ = nullptr;
  for (auto& c : *graveyard)
    if (c->Widget()) c->Widget()->hide();
  Bury(std::move(graveyard));
}

void Window::ShowModal() {
  if (!open_ || !NestedLoops::MayStart(NestedLoops::Kind::Modal)) return;
  impl_->top->setWindowModality(Qt::ApplicationModal);
  Show();
  auto self = weak_from_this().lock();  // the window may be released while the loop runs
  QEventLoop loop;
  impl_->modalLoop = &loop;
  NestedLoops::Scope scope(NestedLoops::Kind::Modal, impl_->top, [&loop] { loop.quit(); });
  loop.exec();
  impl_->modalLoop = nullptr;
}

void Window::EndModal() {
  if (impl_->modalLoop) impl_->modalLoop->quit();
}

void Window::ShowWithin(Window& owner) {
  if (!open_) return;
  const QRect og = owner.TopWidget()->geometry();
  impl_->top->setParent(owner.TopWidget(), Qt::Dialog);
  impl_->top->setWindowModality(Qt::WindowModal);
  impl_->top->move(og.left() + (og.width() - impl_->top->width()) / 2, og.top());
  Show();
}

void Window::AcceptTextDrop() {
  acceptText_ = true;
  impl_->content->setAcceptDrops(true);
}

void Window::AcceptFileDrop(const std::string& fileType) {
  fileTypes_.push_back(fileType);
  impl_->content->setAcceptDrops(true);
}

void Window::SetMenuBar(std::shared_ptr<MenuBar> bar) {
  menuBar_ = std::move(bar);
  delete impl_->bar;
  impl_->bar = nullptr;
  if (constructed_ && menuBarVisible_ && menuBar_) {
    const int h = Height();
    impl_->bar = menuBar_->CreateWidget(impl_->top);
    impl_->bar->show();
    SetMinWidth(minW_);
    SetMaxWidth(maxW_);
    SetHeight(h);
  }
}

Control* Window::ControlNamed(const std::string& name, int index) const {
  auto it = byName_.find({Lower(name), index});
  return it == byName_.end() ? nullptr : it->second;
}

Control* Window::FocusedControl() const {
  Control* c = Control::FromWidget(QApplication::focusWidget());
  return c && &c->Win() == this ? c : nullptr;
}

void Window::Adopt(std::unique_ptr<Control> c, const std::string& name, int index, Rect r,
                   unsigned locks) {
  Control* raw = c.get();
  controls_.push_back(std::move(c));
  order_.push_back(raw);
  byName_[{Lower(name), index}] = raw;
  raw->Install(*this, name, index);
  raw->SetLocks(locks);
  raw->SetBounds(r);
  if (constructed_) {
    UpdateTabOrder();
    raw->UpdateState();
  }
}

void Window::UpdateControlStates() {
  for (Control* c : order_) c->UpdateState();
}

std::vector<Control*> Window::TabChain() const {
  std::vector<Control*> chain;
  std::function<void(Control*)> visit = [&](Control* parent) {
    std::vector<Control*> kids;
    for (Control* c : order_)
      if (c->Container() == parent) kids.push_back(c);
    std::stable_sort(kids.begin(), kids.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* k : kids) {
      chain.push_back(k);
      visit(k);
    }
  };
  visit(nullptr);
  return chain;
}

void Window::UpdateTabOrder() {
  if (!constructed_) return;
  const std::vector<Control*> chain = TabChain();
  // Every control that can take the focus is chained, also a radio button that Tab passes
  // over now: it takes its place when it becomes its group's stop.
  QWidget* prev = nullptr;
  for (Control* c : chain) {
    QWidget* w = c->Widget();
    if (!w || !c->TabStop() || w->focusPolicy() == Qt::NoFocus) continue;
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
  for (Control* c : chain) c->TabOrderChanged();
}

std::vector<Ref<Window>> Window::List() {
  std::vector<Ref<Window>> floating, rest;
  for (const Entry& e : Registry()) {
    std::shared_ptr<Window> s = e.window->weak_from_this().lock();
    if (!s) continue;
    (e.window->IsFloating() ? floating : rest).push_back(Ref<Window>(s));
  }
  floating.insert(floating.end(), rest.begin(), rest.end());
  return floating;
}

int Window::Count() {
  return static_cast<int>(List().size());
}

Ref<Window> Window::At(int i) {
  auto l = List();
  if (i < 0 || i >= static_cast<int>(l.size())) return nullptr;
  return l[static_cast<size_t>(i)];
}

Ref<Window> Window::Front() {
  auto l = List();
  for (auto& w : l)
    if (!w->IsFloating()) return w;
  return l.empty() ? Ref<Window>() : l.front();
}

void Window::Event_Open() {
  if (Opened) Opened();
}
bool Window::Event_CancelClose(bool quitting) {
  return CancelClose && CancelClose(quitting);
}
void Window::Event_Close() {
  if (Closed) Closed();
}
void Window::Event_Activate() {
  if (Activate) Activate();
}
void Window::Event_Deactivate() {
  if (Deactivate) Deactivate();
}
void Window::Event_Moved() {
  if (Moved) Moved();
}
void Window::Event_Resized() {
  if (Resized) Resized();
}
void Window::Event_DropObject(DragItem& item, int action) {
  if (DropObject) DropObject(item, action);
}
bool Window::Event_ConstructContextualMenu(MenuItem& base, int x, int y) {
  return ConstructContextualMenu && ConstructContextualMenu(base, x, y);
}
bool Window::Event_ContextualMenuAction(MenuItem& chosen) {
  return ContextualMenuAction && ContextualMenuAction(chosen);
}

}  // namespace pf
