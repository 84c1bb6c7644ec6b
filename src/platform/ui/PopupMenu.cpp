/*
 * Wraps a QComboBox so that Change is raised only when the choice differs from the last one
 * recorded. Qt's index signal goes to IndexChanged, which drops it while silent_ is set or when
 * the index equals last_. The methods that edit rows set silent_ around the Qt calls and then
 * bring last_ into line themselves.
 */
#include "platform/ui/PopupMenu.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "platform/core/Exceptions.h"

namespace pf {

QWidget* PopupMenu::CreateWidget(QWidget* parent) {
  b_ = new QComboBox(parent);
  QObject::connect(b_, &QComboBox::currentIndexChanged, [this](int i) { IndexChanged(i); });
  return b_;
}

void PopupMenu::IndexChanged(int index) {
  if (silent_ || index == last_) return;
  last_ = index;
  Raise("Change", [&] { Event_Change(); });
}

void PopupMenu::AddRow(const std::string& text) {
  InsertRow(ListCount(), text);
}

void PopupMenu::InsertRow(int index, const std::string& text) {
  // QComboBox selects the first row added to an empty list: undo that silently.
  silent_ = true;
  b_->insertItem(std::clamp(index, 0, ListCount()), QString::fromStdString(text));
  // A row inserted at or above the chosen one pushes it down: with row 2 chosen, inserting at 1
  // makes last_ 3, without a Change.
  if (last_ < 0)
    b_->setCurrentIndex(-1);
  else if (index <= last_)
    last_ = b_->currentIndex();
  silent_ = false;
}

void PopupMenu::RemoveRow(int index) {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException();
  silent_ = true;
  const bool removingChosen = index == last_;
  b_->removeItem(index);
  // Qt moves the choice to a neighbour when the current row goes; clearing it leaves ListIndex at
  // -1, which is then reported as a Change.
  if (removingChosen) b_->setCurrentIndex(-1);
  silent_ = false;
  const int now = b_->currentIndex();
  // With row 3 chosen, removing row 1 gives 2 here, and only last_ is updated.
  if (now != last_) {
    if (removingChosen)
      IndexChanged(now);
    else
      last_ = now;  // the chosen row only moved up
  }
}

void PopupMenu::DeleteAllRows() {
  silent_ = true;
  b_->clear();
  silent_ = false;
  last_ = -1;
}

int PopupMenu::ListCount() const {
  return b_->count();
}

std::string PopupMenu::List(int index) const {
  if (index < 0 || index >= ListCount()) throw OutOfBoundsException();
  return b_->itemText(index).toStdString();
}

int PopupMenu::ListIndex() const {
  return b_->currentIndex();
}

void PopupMenu::SetListIndex(int index) {
  if (index < -1 || index >= ListCount()) throw OutOfBoundsException();
  // Change comes from the signal this sends; setting the index it already has sends none.
  b_->setCurrentIndex(index);
}

std::string PopupMenu::Text() const {
  return b_->currentIndex() < 0 ? "" : b_->currentText().toStdString();
}

void PopupMenu::Event_Change() {
  if (Change) Change();
}

}  // namespace pf
