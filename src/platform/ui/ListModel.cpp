/*
 * Stores each row as one string of cells, each cell a length followed by its UTF-8 text, and
 * unpacks a cell only when it is asked for. Cells missing at the end of a row read as empty, so a
 * row need not hold all columns. Each change of rows is framed by Qt's begin and end or layout
 * signals, which keep the view and the selection in step. Row numbers are not checked in Cell,
 * SetCell, InsertRow or RemoveRow; callers do that.
 */
#include "platform/ui/ListModel.h"

#include <algorithm>
#include <iterator>

#include "platform/core/PackedLength.h"

namespace pf {
namespace {

// Each run removed on its own costs the view and the selection a pass over all that they
// track; past a few runs one layout change removes them all.
constexpr size_t kRunsRemovedOneByOne = 16;

void AppendCell(std::string& out, std::string_view text) {
  AppendLength(out, text.size());
  out.append(text);
}

}  // namespace

// Walks the cells from the front, so later columns cost more steps. For "ab", "", "c", column 2
// skips 2 bytes and then 0 to reach "c"; column 5 gives an empty view. The view points into packed
// and ends with its next change.
std::string_view ListModel::CellOf(const std::string& packed, int column) {
  size_t at = 0;
  for (int c = 0; at < packed.size(); ++c) {
    const size_t length = ReadLength(packed, at);
    if (c == column) return std::string_view(packed).substr(at, length);
    at += length;
  }
  return {};
}

// Builds the row anew, because a text of another length shifts the cells after it. A short row is
// padded up to the column: a row holding just "a", set at column 3 to "x", becomes "a", "", "",
// "x".
std::string ListModel::WithCell(const std::string& packed, int column, std::string_view text) {
  std::string out;
  out.reserve(packed.size() + text.size() + 2);
  size_t at = 0;
  int c = 0;
  for (; at < packed.size() || c <= column; ++c) {
    std::string_view cell;
    if (at < packed.size()) {
      const size_t length = ReadLength(packed, at);
      cell = std::string_view(packed).substr(at, length);
      at += length;
    }
    AppendCell(out, c == column ? text : cell);
  }
  return out;
}

// Rows and headings are not cut when columns go, so their texts show again if the count grows
// back. Editable flags of dropped columns are lost.
void ListModel::SetColumns(int n) {
  beginResetModel();
  columns_ = n;
  editable_.resize(static_cast<size_t>(n), false);
  while (headings_.size() < n) headings_.push_back(QString());
  endResetModel();
}

std::string ListModel::Cell(int row, int column) const {
  return std::string(CellOf(rows_[static_cast<size_t>(row)], column));
}

void ListModel::SetCell(int row, int column, std::string_view text) {
  std::string& packed = rows_[static_cast<size_t>(row)];
  packed = WithCell(packed, column, text);
  const QModelIndex at = index(row, column);
  emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

// The new row holds one cell; SetCell adds others as they are set.
void ListModel::InsertRow(int row, std::string_view text) {
  beginInsertRows({}, row, row);
  std::string packed;
  AppendCell(packed, text);
  rows_.insert(rows_.begin() + row, std::move(packed));
  endInsertRows();
}

void ListModel::RemoveRow(int row) {
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

// Needs rows ascending and without duplicates, or the runs come out wrong. {2,3,7} makes two runs:
// 7 goes first, then 2 to 3. Above kRunsRemovedOneByOne runs, the rows are compacted in a single
// pass instead.
void ListModel::RemoveRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  size_t runs = 1;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i] != rows[i - 1] + 1) ++runs;
  if (runs <= kRunsRemovedOneByOne) {
    // From the bottom up, so that the runs above keep their numbers.
    for (size_t end = rows.size(); end > 0;) {
      size_t start = end - 1;
      while (start > 0 && rows[start - 1] + 1 == rows[start]) --start;
      const int first = rows[start], last = rows[end - 1];
      beginRemoveRows({}, first, last);
      rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
      endRemoveRows();
      end = start;
    }
    return;
  }
  // A removed row maps to -1, the others move up by the removed rows above them: with {2,5}
  // removed, row 6 becomes 4.
  Relayout(
      [&rows](int r) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), r);
        if (at != rows.end() && *at == r) return -1;
        return r - static_cast<int>(at - rows.begin());
      },
      [&] {
        size_t next = 0, kept = 0;
        for (size_t r = 0; r < rows_.size(); ++r) {
          if (next < rows.size() && static_cast<size_t>(rows[next]) == r) {
            ++next;
            continue;
          }
          if (kept != r) rows_[kept] = std::move(rows_[r]);
          ++kept;
        }
        rows_.resize(kept);
      });
}

// to is the gap's place once the moving rows are taken out. For rows A to F, moving {1,4} to gap 3
// gives to = 2: A C D F remain, B and E go in at 2, and the result is A C B E D F. The mapping
// given to Relayout must agree with this: old row 2 becomes 1, old row 3 becomes 4.
void ListModel::MoveRows(const std::vector<int>& rows, int gap) {
  if (rows.empty()) return;
  const int moved = static_cast<int>(rows.size());
  // One run that touches the gap stays where it is.
  if (rows.back() - rows.front() + 1 == moved && rows.front() <= gap && gap <= rows.back() + 1)
    return;
  const int to =
      gap - static_cast<int>(std::lower_bound(rows.begin(), rows.end(), gap) - rows.begin());
  Relayout(
      [&](int r) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), r);
        const int above = static_cast<int>(at - rows.begin());
        if (at != rows.end() && *at == r) return to + above;
        return r < gap ? r - above : r - above + moved;
      },
      [&] {
        std::vector<std::string> moving;
        moving.reserve(rows.size());
        size_t next = 0, kept = 0;
        for (size_t r = 0; r < rows_.size(); ++r) {
          if (next < rows.size() && static_cast<size_t>(rows[next]) == r) {
            moving.push_back(std::move(rows_[r]));
            ++next;
            continue;
          }
          if (kept != r) rows_[kept] = std::move(rows_[r]);
          ++kept;
        }
        rows_.resize(kept);
        rows_.insert(rows_.begin() + to, std::make_move_iterator(moving.begin()),
                     std::make_move_iterator(moving.end()));
      });
}

// The order matters: the selection model saves its ranges as persistent indexes on the first
// signal, so the list of them is read after it, and they must be changed before layoutChanged,
// when the selection is rebuilt from them. A negative newRow makes an index invalid, which drops
// it.
void ListModel::Relayout(const std::function<int(int)>& newRow,
                         const std::function<void()>& rearrange) {
  // Rows only: the header keeps its sections, the selection is kept a row at a time.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) {
    const int r = newRow(i.row());
    to.push_back(r < 0 ? QModelIndex() : createIndex(r, i.column()));
  }
  rearrange();
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Swapping with an empty deque gives the memory back, where clear() may keep some.
void ListModel::Clear() {
  beginResetModel();
  std::deque<std::string>().swap(rows_);
  endResetModel();
}

void ListModel::SetEditable(int column, bool b) {
  editable_[static_cast<size_t>(column)] = b;
}

QString ListModel::Heading(int column) const {
  return column < headings_.size() ? headings_[column] : QString();
}

void ListModel::SetHeading(int column, const QString& text) {
  while (headings_.size() <= column) headings_.push_back(QString());
  headings_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows();
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const std::string_view cell = CellOf(rows_[static_cast<size_t>(index.row())], index.column());
  return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

// The way in for cell editors. An edit that leaves the text as it was succeeds without calling
// Edited, so no CellAction follows.
bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const std::string text = value.toString().toStdString();
  if (Cell(index.row(), index.column()) == text) return true;
  SetCell(index.row(), index.column(), text);
  if (Edited) Edited(index.row(), index.column());
  return true;
}

bool ListModel::setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) {
  // A row moved inside the list: its text only, no edit.
  if (!index.isValid() || !roles.contains(Qt::DisplayRole)) return false;
  SetCell(index.row(), index.column(), roles.value(Qt::DisplayRole).toString().toStdString());
  return true;
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return Heading(section);
}

// Only the empty space outside items accepts drops, so a row is dropped between others, not onto
// one. One editable column marks the cells of all columns editable; ListBox::Editable tells the
// columns apart.
Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f =
      Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  if (std::find(editable_.begin(), editable_.end(), true) != editable_.end())
    f |= Qt::ItemIsEditable;
  return f;
}

// A range that does not fit is refused before any signal is sent. The new rows start with one
// empty cell.
bool ListModel::insertRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || row > Rows() || count <= 0) return false;
  beginInsertRows({}, row, row + count - 1);
  std::string empty;
  AppendCell(empty, {});
  rows_.insert(rows_.begin() + row, static_cast<size_t>(count), empty);
  endInsertRows();
  return true;
}

bool ListModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > Rows()) return false;
  beginRemoveRows({}, row, row + count - 1);
  rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
  endRemoveRows();
  return true;
}

}  // namespace pf
