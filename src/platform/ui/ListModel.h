#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// The rows of a list box, read by its view on demand: a row is one packed buffer of its cells
// (each its length, 7 bits a byte, then its bytes), so a long list costs little more than its
// text, and the first or last row goes in constant time.
class ListModel : public QAbstractTableModel {
 public:
  explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}

  int Rows() const { return static_cast<int>(rows_.size()); }
  void SetColumns(int n);
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, std::string_view text);
  void InsertRow(int row, std::string_view text);
  void RemoveRow(int row);
  // `rows` ascending, each once: one pass over the rows. Persistent indexes (the selection, the
  // current row) follow the rows that stay; those of removed rows become invalid.
  void RemoveRows(const std::vector<int>& rows);
  // Moves `rows` (ascending, each once), in their order, to the gap before row `gap` (the
  // list's length for the end); persistent indexes follow their rows.
  void MoveRows(const std::vector<int>& rows, int gap);
  void Clear();
  void SetEditable(int column, bool b);
  QString Heading(int column) const;
  void SetHeading(int column, const QString& text);

  // An edit of a cell through its editor; not raised for the model's own changes.
  std::function<void(int row, int column)> Edited;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
  bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

 private:
  // Rows are changed by `rearrange` as one layout change; `newRow` maps an old row to its new
  // one, or -1 for a row that goes.
  void Relayout(const std::function<int(int)>& newRow, const std::function<void()>& rearrange);
  static std::string_view CellOf(const std::string& packed, int column);
  static std::string WithCell(const std::string& packed, int column, std::string_view text);

  std::deque<std::string> rows_;
  int columns_ = 1;
  std::vector<bool> editable_;
  QStringList headings_;
};

}  // namespace pf
