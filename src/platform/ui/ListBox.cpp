/*
 * Drives a list through two Qt objects that CreateWidget makes: the view v_ and the model m_ it
 * owns. Cell texts live in the model, selection and scrolling in the view; settings such as
 * widthSpec_ stay here. Calls that touch rows or the selection need CreateWidget to have run,
 * while ApplyWidths copes without it. Qt's signals come back through Raise to virtual Event_
 * methods, which call the handlers. While quiet_ is above zero, selection changes and cell edits
 * are not raised.
 */
#include "platform/ui/ListBox.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/core/MemoryTrim.h"
#include "platform/ui/ListModel.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Window.h"

namespace pf {
namespace {

// A removal of this many rows frees enough for the heap to be trimmed.
constexpr size_t kManyRows = 10000;

}  // namespace

ListBox::ListBox() = default;
ListBox::~ListBox() = default;

// The selection model exists only once setModel has run, so the connection to it comes after;
// another setModel later would bring a new selection model and leave Change silent. Input is
// hooked on the viewport, which is where a scroll area gets its mouse events.
QWidget* ListBox::CreateWidget(QWidget* parent) {
  v_ = new ListView(*this, parent);
  m_ = new ListModel(v_);
  m_->SetColumns(columns_);
  v_->setModel(m_);
  HookInput(v_->viewport());
  QObject::connect(v_->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    if (!Quiet()) Raise("Change", [&] { Event_Change(); });
  });
  QObject::connect(v_, &QAbstractItemView::doubleClicked, [this](const QModelIndex&) {
    Raise("DoubleClick", [&] { Event_DoubleClick(); });
  });
  m_->Edited = [this](int row, int column) {
    if (!Quiet()) Raise("CellAction", [&] { Event_CellAction(row, column); });
  };
  return v_;
}

// Counts below 1 become 1. The model resets here, which drops the selection and the current row.
// Added columns start read-only.
void ListBox::SetColumnCount(int n) {
  columns_ = std::max(1, n);
  m_->SetColumns(columns_);
  editable_.resize(static_cast<size_t>(columns_), false);
  ApplyWidths();
}

void ListBox::SetColumnWidths(const std::string& spec) {
  widthSpec_ = spec;
  ApplyWidths();
}

namespace {

// Splits at commas, trims spaces and keeps empty parts: "80," gives "80" and an empty part, which
// ResolveWidths turns into 0 pixels.
std::vector<std::string> SplitSpec(const std::string& spec) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= spec.size() && !spec.empty()) {
    size_t comma = spec.find(',', start);
    if (comma == std::string::npos) comma = spec.size();
    std::string p = spec.substr(start, comma - start);
    p.erase(0, p.find_first_not_of(' '));
    p.erase(p.find_last_not_of(' ') + 1);
    parts.push_back(p);
    start = comma + 1;
  }
  return parts;
}

}  // namespace

// The first pass settles pixel and percent columns and adds up the star weights, the second shares
// what is left. With "80,25%,2*,*" and 400 pixels, 80 and 100 are taken, 220 remain, and the stars
// get 146 and 73; fractions are cut off, so a pixel can stay unused. Columns past the end of the
// spec count as "*".
std::vector<int> ListBox::ResolveWidths(const std::string& spec, int columns, int total,
                                        const std::vector<int>& starMinimum) {
  const std::vector<std::string> parts = SplitSpec(spec);
  std::vector<int> out(static_cast<size_t>(columns), 0);
  std::vector<double> stars(static_cast<size_t>(columns), 0);
  int used = 0;
  double starSum = 0;
  for (int c = 0; c < columns; ++c) {
    const std::string p = c < static_cast<int>(parts.size()) ? parts[static_cast<size_t>(c)] : "*";
    if (!p.empty() && p.back() == '*') {
      const double w = p.size() > 1 ? std::atof(p.c_str()) : 1.0;
      stars[static_cast<size_t>(c)] = w;
      starSum += w;
    } else if (!p.empty() && p.back() == '%') {
      out[static_cast<size_t>(c)] = static_cast<int>(total * std::atof(p.c_str()) / 100.0);
      used += out[static_cast<size_t>(c)];
    } else {
      out[static_cast<size_t>(c)] = std::atoi(p.c_str());
      used += out[static_cast<size_t>(c)];
    }
  }
  const int rest = std::max(0, total - used);
  for (int c = 0; c < columns; ++c) {
    const auto i = static_cast<size_t>(c);
    // A column of weight 0, as in "0*", stays at 0 without its minimum. With no weights, the
    // division by starSum is not reached.
    if (stars[i] <= 0) continue;
    out[i] = static_cast<int>(rest * stars[i] / starSum);
    if (i < starMinimum.size()) out[i] = std::max(out[i], starMinimum[i]);
  }
  return out;
}

// Compares the text, not the number: "0%" or "00" also come to 0 pixels but do not hide the
// column.
std::vector<bool> ListBox::HiddenColumns(const std::string& spec, int columns) {
  const std::vector<std::string> parts = SplitSpec(spec);
  std::vector<bool> out(static_cast<size_t>(columns), false);
  for (int c = 0; c < columns && c < static_cast<int>(parts.size()); ++c)
    out[static_cast<size_t>(c)] = parts[static_cast<size_t>(c)] == "0";
  return out;
}

// With a margin of 4, a heading 90 pixels wide asks for 98; one of 30 gets kStarMinimum, 60.
std::vector<int> ListBox::StarMinimum() const {
  // The heading as the header draws it: its text between the margins of a section.
  const QHeaderView& header = *v_->header();
  const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  std::vector<int> least(static_cast<size_t>(columns_), kStarMinimum);
  if (!heading_) return least;
  for (int c = 0; c < columns_; ++c) {
    const int text = header.fontMetrics().horizontalAdvance(m_->Heading(c));
    least[static_cast<size_t>(c)] = std::max(kStarMinimum, text + margins);
  }
  return least;
}

// relayout is worked out before flags and widths change, because it asks how the rows were last
// laid out. Without a view, the spec just waits in widthSpec_ for a later call.
void ListBox::ApplyWidths() {
  if (!v_) return;
  const std::vector<int> w = ResolveWidths(widthSpec_, columns_, v_->ContentWidth(), StarMinimum());
  const std::vector<bool> hidden = HiddenColumns(widthSpec_, columns_);
  bool relayout = true;  // while no shown column has a width yet
  for (int c = 0; c < columns_; ++c)
    if (!v_->isColumnHidden(c) && v_->columnWidth(c) > 0) relayout = false;
  for (int c = 0; c < columns_; ++c) {
    const auto i = static_cast<size_t>(c);
    if (v_->isColumnHidden(c) != hidden[i]) {
      v_->setColumnHidden(c, hidden[i]);
      relayout = true;
    }
    if (!hidden[i]) v_->setColumnWidth(c, w[i]);
  }
  // Rows keep the height they were laid out with: 1 px while no column showed.
  if (relayout) v_->doItemsLayout();
}

void ListBox::SetHasHeading(bool b) {
  heading_ = b;
  v_->header()->setVisible(b);
  ApplyWidths();
}

std::string ListBox::Heading(int column) const {
  return m_->Heading(column).toStdString();
}

void ListBox::SetHeading(int column, const std::string& text) {
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  m_->SetHeading(column, QString::fromStdString(text));
  ApplyWidths();  // a "*" column keeps room for its heading
}

void ListBox::AddRow(const std::string& text) {
  InsertRow(ListCount(), text);
}

// The first cell makes the row and SetCell fills the others, throwing when there are more cells
// than columns. An empty vector still adds a row, with an empty cell.
void ListBox::AddRow(const std::vector<std::string>& cells) {
  AddRow(cells.empty() ? std::string() : cells[0]);
  for (size_t c = 1; c < cells.size(); ++c) SetCell(ListCount() - 1, static_cast<int>(c), cells[c]);
}

// A row outside the list goes to the nearest end instead of throwing: with 3 rows, 10 appends and
// -1 inserts at the top.
void ListBox::InsertRow(int row, const std::string& text) {
  ++quiet_;
  m_->InsertRow(std::clamp(row, 0, ListCount()), text);
  --quiet_;
}

void ListBox::RemoveRow(int row) {
  CheckRow(row);
  m_->RemoveRow(row);
}

// Checks each row before anything changes, so a bad one throws with the list intact and quiet_
// balanced. Selection, scroll position and current row are noted before the removal alters them.
// Change is raised last, once, when the list can be used by a handler again.
void ListBox::RemoveRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  for (int row : rows) CheckRow(row);
  if (rows.size() >= kManyRows) TrimMemorySoon();
  QItemSelectionModel& selection = *v_->selectionModel();
  const int scroll = v_->verticalScrollBar()->value();
  const bool anySelected = selection.hasSelection();
  const bool allSelected = anySelected && SelCount() == ListCount();
  const QModelIndex current = selection.currentIndex();
  // The view stays where it was, wherever the current row goes.
  const bool autoScroll = v_->hasAutoScroll();
  v_->setAutoScroll(false);
  ++quiet_;
  m_->RemoveRows(rows);
  // A selection of the whole list is not carried through a layout change of many rows.
  if (allSelected) SelectAll();
  // The layout comes first, so that the scroll range fits the remaining rows when the old value is
  // put back.
  v_->doItemsLayout();
  v_->verticalScrollBar()->setValue(scroll);
  if (current.isValid() && ListCount() > 0) {
    // The row that took the current one's place: the user goes on from where they were.
    const int above =
        static_cast<int>(std::lower_bound(rows.begin(), rows.end(), current.row()) - rows.begin());
    // current is a plain index and still holds the old row number. With 10 rows and {2,5,6}
    // removed, current row 8 has three removed rows above it and becomes 5; current row 5 has one
    // and becomes 4, where old row 7 now stands.
    const int row = std::min(current.row() - above, ListCount() - 1);
    // With the selection gone, that row is selected: the keys and the menu that act on the
    // selection go on from there.
    const bool reselect = anySelected && !selection.hasSelection();
    selection.setCurrentIndex(m_->index(row, current.column()),
                              reselect
                                  ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                  : QItemSelectionModel::NoUpdate);
  }
  --quiet_;
  v_->setAutoScroll(autoScroll);
  if (anySelected) Raise("Change", [&] { Event_Change(); });
}

void ListBox::MoveRows(const std::vector<int>& rows, int gap) {
  if (rows.empty()) return;
  for (int row : rows) CheckRow(row);
  if (gap < 0 || gap > ListCount()) throw OutOfBoundsException();
  ++quiet_;
  m_->MoveRows(rows, gap);
  --quiet_;
}

// A model reset clears the selection without a selectionChanged signal, so Change is raised by
// hand, and the selection has to be asked about before the rows go.
void ListBox::DeleteAllRows() {
  if (ListCount() >= static_cast<int>(kManyRows)) TrimMemorySoon();
  const bool anySelected = v_->selectionModel()->hasSelection();
  ++quiet_;
  m_->Clear();
  --quiet_;
  if (anySelected) Raise("Change", [&] { Event_Change(); });
}

int ListBox::ListCount() const {
  return m_->Rows();
}

void ListBox::CheckRow(int row) const {
  if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
}

std::string ListBox::Cell(int row, int column) const {
  CheckRow(row);
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  return m_->Cell(row, column);
}

// The checks stand before ++quiet_, since a throw after it would leave the list quiet for good.
// Text set here raises no CellAction.
void ListBox::SetCell(int row, int column, const std::string& text) {
  CheckRow(row);
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  ++quiet_;
  m_->SetCell(row, column, text);
  --quiet_;
}

void ListBox::SetSelectionType(int t) {
  selectionType_ = t;
  v_->setSelectionMode(t == 1 ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

// The lowest selected row, not the current one. Ranges come in no fixed order: 7-9 and then 2-3
// give 2.
int ListBox::ListIndex() const {
  int first = -1;
  for (const QItemSelectionRange& range : v_->selectionModel()->selection())
    if (first < 0 || range.top() < first) first = range.top();
  return first;
}

// When column 0 is hidden or the row is scrolled away, no part of the cell shows and the base
// class's point is used. visualRect answers in viewport coordinates, hence the mapping to the
// view.
QPoint ListBox::MenuKeyPoint() const {
  QModelIndex row = v_->currentIndex();
  if (!row.isValid() && ListIndex() >= 0) row = m_->index(ListIndex(), 0);
  const QRect cell = row.isValid() ? v_->visualRect(m_->index(row.row(), 0)) : QRect();
  const QRect shown = cell.intersected(v_->viewport()->rect());
  if (shown.isEmpty()) return Control::MenuKeyPoint();
  return v_->viewport()->mapTo(v_, shown.center());
}

// -1 clears the selection but leaves the current row where it is. Other rows replace the whole
// selection, also in a multiple-selection list.
void ListBox::SetListIndex(int row) {
  if (row < -1 || row >= ListCount()) throw OutOfBoundsException();
  if (row == -1) {
    v_->clearSelection();
    return;
  }
  v_->selectionModel()->setCurrentIndex(
      m_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListBox::Selected(int row) const {
  CheckRow(row);
  return v_->selectionModel()->isSelected(m_->index(row, 0));
}

void ListBox::SetSelected(int row, bool b) {
  CheckRow(row);
  v_->selectionModel()->select(m_->index(row, 0),
                               (b ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                   QItemSelectionModel::Rows);
}

// A single range gives the count by its height, without listing its rows. Several ranges can cover
// one row in different columns, so SelectedRows has to drop duplicates first.
int ListBox::SelCount() const {
  const QItemSelection selection = v_->selectionModel()->selection();
  if (selection.size() == 1) return selection.front().height();
  return static_cast<int>(SelectedRows().size());
}

std::vector<int> ListBox::SelectedRows() const {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : v_->selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void ListBox::SelectAll() {
  if (ListCount() == 0) return;
  const QModelIndex first = m_->index(0, 0);
  const QModelIndex last = m_->index(ListCount() - 1, columns_ - 1);
  v_->selectionModel()->select(QItemSelection(first, last),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int ListBox::ScrollPosition() const {
  return v_->verticalScrollBar()->value();
}
void ListBox::SetScrollPosition(int row) {
  // Rows just added are laid out later; the scroll range must count them now.
  v_->doItemsLayout();
  v_->verticalScrollBar()->setValue(row);
}

// Edit triggers belong to the whole view, so they stay on while at least one column is editable;
// Editable tells which.
void ListBox::SetColumnEditable(int column, bool b) {
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  editable_[static_cast<size_t>(column)] = b;
  bool any = false;
  for (bool e : editable_) any = any || e;
  m_->SetEditable(column, b);
  v_->setEditTriggers(any ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

bool ListBox::Editable(int column) const {
  return column >= 0 && column < static_cast<int>(editable_.size()) &&
         editable_[static_cast<size_t>(column)];
}

// A column that was not editable becomes so and stays so after this edit.
void ListBox::EditCell(int row, int column) {
  CheckRow(row);
  if (!Editable(column)) SetColumnEditable(column, true);
  v_->edit(m_->index(row, column));
}

void ListBox::SetEnableDrag(bool b) {
  v_->setDragEnabled(b);
}

void ListBox::SetEnableDragReorder(bool b) {
  v_->setDragEnabled(b || v_->dragEnabled());
  v_->setDragDropMode(b ? QAbstractItemView::InternalMove : QAbstractItemView::DragOnly);
  v_->setDefaultDropAction(Qt::MoveAction);
}

bool ListBox::Reorders() const {
  return v_->dragDropMode() == QAbstractItemView::InternalMove;
}

// A handler that declines stops the drag, even in a list that reorders. Without a handler, a
// reordering list still runs the drag, but the answer is false and no DragEnded follows; a list
// that does not reorder returns at once.
bool ListBox::DragRowOut(int row) {
  CheckRow(row);
  DragItem drag;
  const bool out = Raise("DragRow", [&] { return Event_DragRow(drag, row); });
  if (!out && (DragRow || !Reorders())) return false;
  // The drag's loop may outlive the list: its window closing ends the drag, and the list
  // goes once the loop is over.
  const QPointer<QWidget> view = v_;
  drag.Drag(v_);
  // view is tested first: once it is gone, this object may be gone too, and Win() must not be
  // called.
  if (!view || !Win().IsOpen()) return out;
  if (out)
    Raise("DragEnded", [&] {
      if (DragEnded) DragEnded();
    });
  return out;
}

void ListBox::DropOwnRows(int gap) {
  // The rows dragged are the selected ones, as they are now: rows removed during the drag
  // have left the selection.
  MoveRows(SelectedRows(), std::clamp(gap, 0, ListCount()));
}

void ListBox::SetAlternateRows(bool b) {
  alternate_ = b;
  v_->viewport()->update();
}

// A height of 0 or less is ignored; it does not restore the default.
void ListBox::SetDefaultRowHeight(int px) {
  if (px > 0) v_->setStyleSheet(QString("QTreeView::item { height: %1px; }").arg(px));
}

// A subclass that overrides an event without calling the base version silences the handler, since
// the handler is called from here.
void ListBox::Event_Change() {
  if (Change) Change();
}
bool ListBox::Event_CellClick(int row, int column, int x, int y) {
  return CellClick && CellClick(row, column, x, y);
}
void ListBox::Event_DoubleClick() {
  if (DoubleClick) DoubleClick();
}
bool ListBox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
  return CellBackgroundPaint && CellBackgroundPaint(g, row, column);
}
bool ListBox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y) {
  return CellTextPaint && CellTextPaint(g, row, column, x, y);
}
void ListBox::Event_CellAction(int row, int column) {
  if (CellAction) CellAction(row, column);
}
bool ListBox::Event_DragRow(DragItem& drag, int row) {
  return DragRow && DragRow(drag, row);
}

}  // namespace pf
