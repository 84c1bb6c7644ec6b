/*
 * Wraps a QTabWidget and reads the current page straight from it, keeping no index of its own.
 * Clicks and SetValue both arrive through currentChanged, which updates the control states before
 * it raises Change.
 */
#include "platform/ui/TabPanel.h"

#include <QTabWidget>

#include "platform/core/Exceptions.h"
#include "platform/ui/Window.h"

namespace pf {

QWidget* TabPanel::CreateWidget(QWidget* parent) {
  t_ = new QTabWidget(parent);
  QObject::connect(t_, &QTabWidget::currentChanged, [this](int) {
    if (building_) return;
    Win().UpdateControlStates();
    Raise("Change", [&] { Event_Change(); });
  });
  return t_;
}

void TabPanel::AddItem(const std::string& caption) {
  // The first tab added becomes current and emits currentChanged at once; the flag keeps that from
  // raising Change.
  building_ = true;
  t_->addTab(new QWidget, QString::fromStdString(caption).replace('&', "&&"));
  building_ = false;
}

// Only grows the panel: with 2 pages, 4 adds "Tab 3" and "Tab 4", while 1 removes nothing.
void TabPanel::SetPageCount(int n) {
  while (PageCount() < n) AddItem("Tab " + std::to_string(PageCount() + 1));
}

int TabPanel::PageCount() const {
  return t_->count();
}

std::string TabPanel::Caption(int page) const {
  return t_->tabText(page).toStdString();
}

void TabPanel::SetCaption(int page, const std::string& s) {
  if (page < 0 || page >= PageCount()) throw OutOfBoundsException();
  t_->setTabText(page, QString::fromStdString(s).replace('&', "&&"));
}

int TabPanel::Value() const {
  return t_->currentIndex();
}

void TabPanel::SetValue(int v) {
  if (v < 0 || v >= PageCount()) throw OutOfBoundsException();
  t_->setCurrentIndex(v);
}

void TabPanel::Event_Change() {
  if (Change) Change();
}

}  // namespace pf
