/*
 * Keeps a tree of menu items and makes their Qt objects on first request: an action for a
 * childless item, a QMenu for one with children. The fields hold the state, and the setters pass
 * it on through UpdateAction, so an action made late starts with current values. A click climbs
 * the parents to the root's Triggered. PopUp shows an item's children as a context menu and waits
 * in a nested event loop for the choice.
 */
#include "platform/ui/MenuItem.h"

#include <QAction>
#include <QCursor>
#include <QEventLoop>
#include <QKeySequence>
#include <QMenu>
#include <QPoint>
#include <QPointer>

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/ui/DialogResponder.h"
#include "platform/ui/NestedLoops.h"

namespace pf {
namespace {

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Taken by the first menu shown: one that the chosen item opens in turn is the mouse's.
std::optional<QPoint> g_place;

}  // namespace

MenuItem::PlaceScope::PlaceScope(const QPoint& global) {
  g_place = global;
}
// A place that no menu took must not move a later one.
MenuItem::PlaceScope::~PlaceScope() {
  g_place.reset();
}

MenuItem::MenuItem() = default;

MenuItem::MenuItem(std::string name, std::string text, std::string shortcut, bool autoEnable,
                   Kind kind)
    : name_(std::move(name)),
      text_(std::move(text)),
      shortcut_(std::move(shortcut)),
      autoEnable_(autoEnable),
      kind_(kind) {}

MenuItem::~MenuItem() {
  // The menu refers to the children's actions: drop it before them.
  menu_.reset();
  children_.clear();
}

void MenuItem::SetText(const std::string& t) {
  text_ = t;
  UpdateAction();
}

void MenuItem::SetKeyboardShortcut(const std::string& s) {
  shortcut_ = s;
  UpdateAction();
}

void MenuItem::SetEnabled(bool b) {
  enabled_ = b;
  UpdateAction();
}

void MenuItem::SetHelpTag(const std::string& text) {
  helpTag_ = text;
  UpdateAction();
}

void MenuItem::SetChecked(bool b) {
  checked_ = b;
  UpdateAction();
}

// Command+Option+S becomes Ctrl+Alt+S, the form QKeySequence parses; the caption and the shortcut
// match both use it.
std::string MenuItem::QtShortcut() const {
  if (shortcut_.empty()) return {};
  QString s = QString::fromStdString(shortcut_);
  s.replace("Cmd+", "Ctrl+", Qt::CaseInsensitive);
  s.replace("Command+", "Ctrl+", Qt::CaseInsensitive);
  s.replace("Option+", "Alt+", Qt::CaseInsensitive);
  return s.toStdString();
}

// The child joins the QMenu here if that exists, else when Menu first builds it. The returned
// reference outlasts later appends, since the vector holds pointers.
MenuItem& MenuItem::Append(std::unique_ptr<MenuItem> child) {
  child->parent_ = this;
  MenuItem& c = *child;
  children_.push_back(std::move(child));
  if (menu_) c.AddTo(*menu_);
  return c;
}

MenuItem& MenuItem::Append(std::string name, std::string text, std::string shortcut,
                           bool autoEnable, Kind kind) {
  return Append(std::make_unique<MenuItem>(std::move(name), std::move(text), std::move(shortcut),
                                           autoEnable, kind));
}

MenuItem& MenuItem::AddRow(const std::string& text) {
  return Append(text, text);
}

MenuItem& MenuItem::Item(int i) const {
  if (i < 0 || i >= Count()) throw OutOfBoundsException();
  return *children_[static_cast<size_t>(i)];
}

void MenuItem::Remove(int i) {
  if (i < 0 || i >= Count()) throw OutOfBoundsException();
  auto& c = children_[static_cast<size_t>(i)];
  if (menu_ && c->action_) menu_->removeAction(c->action_.get());
  if (menu_ && c->menu_) menu_->removeAction(c->menu_->menuAction());
  children_.erase(children_.begin() + i);
}

void MenuItem::RemoveAll() {
  while (!children_.empty()) Remove(Count() - 1);
}

MenuItem* MenuItem::Child(const std::string& name) {
  if (SameName(name_, name)) return this;
  for (auto& c : children_)
    if (MenuItem* m = c->Child(name)) return m;
  return nullptr;
}

// Parents come before their children. fn must not add or remove items, as the walk holds iterators
// into children_.
void MenuItem::ForEach(const std::function<void(MenuItem&)>& fn) {
  fn(*this);
  for (auto& c : children_) c->ForEach(fn);
}

MenuItem& MenuItem::Root() {
  MenuItem* m = this;
  while (m->parent_) m = m->parent_;
  return *m;
}

QAction* MenuItem::Action() {
  if (!action_) {
    action_ = std::make_unique<QAction>();
    QObject::connect(action_.get(), &QAction::triggered, [this] {
      // The root is looked up at the click, so an item may get its action before it is put in a
      // tree.
      MenuItem& root = Root();
      if (root.Triggered) root.Triggered(*this);
    });
    UpdateAction();
  }
  return action_.get();
}

QMenu* MenuItem::Menu() {
  if (!menu_) {
    menu_ = std::make_unique<QMenu>();
    menu_->setToolTipsVisible(true);
    // Qt reads a single & as a mnemonic mark: Save & Close has to be passed as Save && Close to
    // keep its ampersand.
    menu_->setTitle(QString::fromStdString(text_).replace('&', "&&"));
    for (auto& c : children_) c->AddTo(*menu_);
  }
  return menu_.get();
}

void MenuItem::UpdateAction() {
  if (menu_) menu_->setTitle(QString::fromStdString(text_).replace('&', "&&"));
  if (!action_) return;
  action_->setSeparator(IsSeparator());
  if (IsSeparator()) {
    // Styles draw a separator's text as a section heading: the line alone is wanted.
    action_->setText(QString());
    return;
  }
  QString t = QString::fromStdString(text_).replace('&', "&&");
  const std::string sc = QtShortcut();
  // Shown beside the caption only; the menu chain runs shortcuts itself.
  if (!sc.empty())
    t += '\t' + QKeySequence(QString::fromStdString(sc)).toString(QKeySequence::NativeText);
  action_->setText(t);
  action_->setEnabled(enabled_);
  // Without a tag of its own Qt would show the caption as the tip.
  action_->setToolTip(helpTag_.empty() ? QString() : QString::fromStdString(helpTag_));
  // Checkable only while checked: Qt would otherwise tick an unchecked item on a click.
  action_->setCheckable(checked_);
  action_->setChecked(checked_);
}

void MenuItem::AddTo(QMenu& menu) {
  if (children_.empty())
    menu.addAction(Action());
  else
    menu.addMenu(Menu());
}

MenuItem* MenuItem::PopUp(QWidget* owner) {
  const QPoint at = std::exchange(g_place, std::nullopt).value_or(QCursor::pos());
  if (DialogResponder* r = DialogResponder::Current()) {
    DialogRequest q;
    q.kind = "PopupMenu";
    for (auto& c : children_) q.choices.push_back(c->text_);
    DialogAnswer a = r->Answer(q);
    if (!a.ok) return nullptr;
    // A responder's choice is matched by caption, and what could not be clicked, a separator or a
    // disabled item, is passed over.
    for (auto& c : children_)
      if (!c->IsSeparator() && c->enabled_ && c->text_ == a.choice) return c.get();
    return nullptr;
  }
  if (!NestedLoops::MayStart(NestedLoops::Kind::Menu)) return nullptr;
  QPointer<QMenu> menu = Menu();
  QPointer<QAction> chosen;
  QEventLoop loop;
  // An item, Escape, a click outside, the quit or the menu's end: each hides it or takes it.
  QObject::connect(menu, &QMenu::aboutToHide, &loop, &QEventLoop::quit);
  QObject::connect(menu, &QObject::destroyed, &loop, &QEventLoop::quit);
  // The loop is the context of these connections: they end with it, while the menu stays for the
  // next PopUp. Qt hides the menu before it reports the choice, but quit lets the current event
  // finish, so chosen is set before exec returns.
  QObject::connect(menu, &QMenu::triggered, &loop, [&chosen](QAction* a) { chosen = a; });
  {
    NestedLoops::Scope scope(NestedLoops::Kind::Menu, owner, [menu, &loop] {
      if (menu) menu->hide();
      loop.quit();
    });
    menu->popup(at);
    // A menu that did not open, or has closed already, sends no further hide, and a quit before
    // exec is lost: exec could wait for ever.
    if (menu->isVisible()) loop.exec();
  }
  // A handler run in the loop may have destroyed this item along with its menu; children_ must not
  // be read then.
  if (!menu) return nullptr;
  if (menu->isVisible()) menu->hide();
  for (auto& c : children_)
    if (chosen && c->action_.get() == chosen) return c.get();
  return nullptr;
}

}  // namespace pf
