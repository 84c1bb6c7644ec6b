#include "platform/ui/ListBox.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>

#include <cstdlib>

#include "platform/core/Exceptions.h"
#include "platform/ui/ListView.h"

namespace pf {

ListBox::ListBox() = default;
ListBox::~ListBox() = default;

QWidget* ListBox::CreateWidget(QWidget* parent) {
  v_ = new ListView(*this, parent);
  v_->setColumnCount(columns_);
  HookInput(v_->viewport());
  QObject::connect(v_, &QTreeWidget::itemSelectionChanged, [this] {
    if (!Quiet()) Raise("Change", [&] { Event_Change(); });
  });
  QObject::connect(v_, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem*, int) {
    Raise("DoubleClick", [&] { Event_DoubleClick(); });
  });
  QObject::connect(v_, &QTreeWidget::itemChanged, [this](QTreeWidgetItem* item, int column) {
    if (Quiet()) return;
    const int row = v_->indexOfTopLevelItem(item);
    Raise("CellAction", [&] { Event_CellAction(row, column); });
  });
  return v_;
}

void ListBox::SetColumnCount(int n) {
  columns_ = std::max(1, n);
  v_->setColumnCount(columns_);
  editable_.resize(static_cast<size_t>(columns_), false);
  ApplyWidths();
}

void ListBox::SetColumnWidths(const std::string& spec) {
  widthSpec_ = spec;
  ApplyWidths();
}

namespace {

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
    if (stars[i] <= 0) continue;
    out[i] = static_cast<int>(rest * stars[i] / starSum);
    if (i < starMinimum.size()) out[i] = std::max(out[i], starMinimum[i]);
  }
  return out;
}

std::vector<bool> ListBox::HiddenColumns(const std::string& spec, int columns) {
  const std::vector<std::string> parts = SplitSpec(spec);
  std::vector<bool> out(static_cast<size_t>(columns), false);
  for (int c = 0; c < columns && c < static_cast<int>(parts.size()); ++c)
    out[static_cast<size_t>(c)] = parts[static_cast<size_t>(c)] == "0";
  return out;
}

std::vector<int> ListBox::StarMinimum() const {
  // The heading as the header draws it: its text between the margins of a section.
  const QHeaderView& header = *v_->header();
  const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  std::vector<int> least(static_cast<size_t>(columns_), kStarMinimum);
  if (!heading_) return least;
  for (int c = 0; c < columns_; ++c) {
    const int text = header.fontMetrics().horizontalAdvance(v_->headerItem()->text(c));
    least[static_cast<size_t>(c)] = std::max(kStarMinimum, text + margins);
  }
  return least;
}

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
  return v_->headerItem()->text(column).toStdString();
}

void ListBox::SetHeading(int column, const std::string& text) {
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  v_->headerItem()->setText(column, QString::fromStdString(text));
  ApplyWidths();  // a "*" column keeps room for its heading
}

void ListBox::AddRow(const std::string& text) {
  InsertRow(ListCount(), text);
}

void ListBox::AddRow(const std::vector<std::string>& cells) {
  AddRow(cells.empty() ? std::string() : cells[0]);
  for (size_t c = 1; c < cells.size(); ++c) SetCell(ListCount() - 1, static_cast<int>(c), cells[c]);
}

void ListBox::InsertRow(int row, const std::string& text) {
  ++quiet_;
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(text));
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  for (bool e : editable_) f |= e ? Qt::ItemIsEditable : Qt::ItemFlags();
  item->setFlags(f);
  v_->insertTopLevelItem(std::clamp(row, 0, ListCount()), item);
  --quiet_;
}

void ListBox::RemoveRow(int row) {
  CheckRow(row);
  delete v_->takeTopLevelItem(row);
}

void ListBox::DeleteAllRows() {
  v_->clear();
}

int ListBox::ListCount() const {
  return v_->topLevelItemCount();
}

void ListBox::CheckRow(int row) const {
  if (row < 0 || row >= ListCount()) throw OutOfBoundsException();
}

std::string ListBox::Cell(int row, int column) const {
  CheckRow(row);
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  return v_->topLevelItem(row)->text(column).toStdString();
}

void ListBox::SetCell(int row, int column, const std::string& text) {
  CheckRow(row);
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  ++quiet_;
  v_->topLevelItem(row)->setText(column, QString::fromStdString(text));
  --quiet_;
}

void ListBox::SetSelectionType(int t) {
  selectionType_ = t;
  v_->setSelectionMode(t == 1 ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
}

int ListBox::ListIndex() const {
  for (int r = 0; r < ListCount(); ++r)
    if (v_->topLevelItem(r)->isSelected()) return r;
  return -1;
}

void ListBox::SetListIndex(int row) {
  if (row < -1 || row >= ListCount()) throw OutOfBoundsException();
  if (row == -1) {
    v_->clearSelection();
    return;
  }
  v_->setCurrentItem(v_->topLevelItem(row), 0,
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListBox::Selected(int row) const {
  CheckRow(row);
  return v_->topLevelItem(row)->isSelected();
}

void ListBox::SetSelected(int row, bool b) {
  CheckRow(row);
  v_->topLevelItem(row)->setSelected(b);
}

int ListBox::SelCount() const {
  return static_cast<int>(v_->selectedItems().size());
}

int ListBox::ScrollPosition() const {
  return v_->verticalScrollBar()->value();
}
void ListBox::SetScrollPosition(int row) {
  // Rows just added are laid out later; the scroll range must count them now.
  v_->doItemsLayout();
  v_->verticalScrollBar()->setValue(row);
}

void ListBox::SetColumnEditable(int column, bool b) {
  if (column < 0 || column >= columns_) throw OutOfBoundsException();
  editable_[static_cast<size_t>(column)] = b;
  bool any = false;
  for (bool e : editable_) any = any || e;
  // setFlags reports each row as changed: no cell text changes here.
  ++quiet_;
  for (int r = 0; r < ListCount(); ++r) {
    QTreeWidgetItem* it = v_->topLevelItem(r);
    it->setFlags(any ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
  }
  --quiet_;
  v_->setEditTriggers(any ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

bool ListBox::Editable(int column) const {
  return column >= 0 && column < static_cast<int>(editable_.size()) &&
         editable_[static_cast<size_t>(column)];
}

void ListBox::EditCell(int row, int column) {
  CheckRow(row);
  if (!Editable(column)) SetColumnEditable(column, true);
  v_->editItem(v_->topLevelItem(row), column);
}

void ListBox::SetEnableDrag(bool b) {
  v_->setDragEnabled(b);
}

void ListBox::SetEnableDragReorder(bool b) {
  v_->setDragEnabled(b || v_->dragEnabled());
  v_->setDragDropMode(b ? QAbstractItemView::InternalMove : QAbstractItemView::DragOnly);
  v_->setDefaultDropAction(Qt::MoveAction);
}

bool ListBox::DragRowOut(int row) {
  CheckRow(row);
  DragItem drag;
  if (!Raise("DragRow", [&] { return Event_DragRow(drag, row); })) return false;
  drag.Drag(v_);
  Raise("DragEnded", [&] {
    if (DragEnded) DragEnded();
  });
  return true;
}

void ListBox::SetAlternateRows(bool b) {
  alternate_ = b;
  v_->viewport()->update();
}

void ListBox::SetDefaultRowHeight(int px) {
  if (px > 0) v_->setStyleSheet(QString("QTreeView::item { height: %1px; }").arg(px));
}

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
