/*
 * Joins the shared menu tree to Qt: a triggered item reaches RunMenuCommand through the root, and
 * a top-level menu runs the enabling pass just before it shows.
 */
#include "platform/ui/MenuBar.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/core/Exceptions.h"
#include "platform/ui/MenuCommands.h"

namespace pf {

MenuBar::MenuBar() {
  root_.Triggered = [](MenuItem& item) { RunMenuCommand(item); };
}

MenuBar::~MenuBar() = default;

MenuItem& MenuBar::AddMenu(const std::string& name, const std::string& text) {
  MenuItem& m = root_.Append(name, text);
  QObject::connect(m.Menu(), &QMenu::aboutToShow, [] { RunEnablingPass(); });
  return m;
}

MenuItem& MenuBar::AppendTo(const std::string& menuName, std::unique_ptr<MenuItem> item) {
  MenuItem* m = Child(menuName);
  if (!m) throw NilObjectException("NilObjectException: no menu " + menuName);
  return m->Append(std::move(item));
}

QMenuBar* MenuBar::CreateWidget(QWidget* parent) {
  auto* bar = new QMenuBar(parent);
  bar->setNativeMenuBar(false);
  // The bar takes the menus present now; one added to the root later does not join a bar already
  // made.
  for (int i = 0; i < root_.Count(); ++i) bar->addMenu(root_.Item(i).Menu());
  return bar;
}

void MenuBar::FillMenu(QMenu& menu) {
  for (int i = 0; i < root_.Count(); ++i) menu.addMenu(root_.Item(i).Menu());
}

}  // namespace pf
