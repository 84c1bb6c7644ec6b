#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace pf {

class Graphics;
class ListModel;
class ListView;

// A multi-column list. Rows and columns count from 0, ListIndex -1 = none.
//
// ColumnWidths takes the layout's spec: pixels ("80"), a share of the list's width ("35%")
// or a part of what is left ("*"), comma-separated; a width of "0" hides the column (a key
// column). Widths follow the control's own width, also before the list is first shown.
// CellBackgroundPaint is also raised for the empty rows below the last one, with row
// numbers past ListCount. Change follows every real change of the selection.
class ListBox : public Control {
 public:
  ListBox();
  ~ListBox() override;

  int ColumnCount() const { return columns_; }
  void SetColumnCount(int n);
  const std::string& ColumnWidths() const { return widthSpec_; }
  void SetColumnWidths(const std::string& spec);
  // The pixel widths the spec gives for `total` pixels. A "*" column shares what the others
  // leave, but never gets less than its entry of `starMinimum` (none when missing): the list
  // then scrolls sideways.
  static std::vector<int> ResolveWidths(const std::string& spec, int columns, int total,
                                        const std::vector<int>& starMinimum = {});
  // The least a "*" column gets: its heading and some room for its text.
  static constexpr int kStarMinimum = 60;
  // The columns the spec hides: those given as "0" itself.
  static std::vector<bool> HiddenColumns(const std::string& spec, int columns);
  bool HasHeading() const { return heading_; }
  void SetHasHeading(bool b);
  std::string Heading(int column) const;
  void SetHeading(int column, const std::string& text);

  void AddRow(const std::string& text);
  void AddRow(const std::vector<std::string>& cells);
  void InsertRow(int row, const std::string& text);
  void RemoveRow(int row);
  // Removes `rows` (ascending, each once) in one pass over the list, however many they are.
  // The rows that stay keep their order and their selection, the list its scroll position;
  // the current row is the first that stays at or after the old one (the last when none).
  // When the removal took the whole selection, that row is selected.
  void RemoveRows(const std::vector<int>& rows);
  // Moves `rows` (ascending, each once), in their order, to the gap before row `gap`
  // (ListCount() for the end); the selection and the current row go with their rows.
  void MoveRows(const std::vector<int>& rows, int gap);
  void DeleteAllRows();
  int ListCount() const;
  std::string Cell(int row, int column) const;
  void SetCell(int row, int column, const std::string& text);
  // Column 0.
  std::string List(int row) const { return Cell(row, 0); }

  // 0 single, 1 multiple.
  int SelectionType() const { return selectionType_; }
  void SetSelectionType(int t);
  int ListIndex() const;
  void SetListIndex(int row);
  bool Selected(int row) const;
  void SetSelected(int row, bool b);
  int SelCount() const;
  // The selected rows, ascending; as long as the selection, not the list.
  std::vector<int> SelectedRows() const;
  // Every row at once; one Change.
  void SelectAll();
  int ScrollPosition() const;
  void SetScrollPosition(int row);

  void SetColumnEditable(int column, bool b);
  // Opens the cell's editor; CellAction follows when the edit ends with a change.
  void EditCell(int row, int column);
  // Rows can be dragged out (DragRow fills the item) and reordered inside the list.
  void SetEnableDrag(bool b);
  void SetEnableDragReorder(bool b);
  // What a drag of the mouse from `row` does: starts a drag of the selected rows when DragRow
  // fills the item and answers true (false when it declined). Dropped inside the list with
  // reordering on, the rows move there; anywhere else they go out as the item's text. A list
  // that reorders without a DragRow handler drags for reordering alone.
  bool DragRowOut(int row);
  bool Reorders() const;
  // Used by the view: an own drag dropped at `gap` moves the selected rows there.
  void DropOwnRows(int gap);
  // Odd rows (and the empty ones below the last) striped in kStripeColour.
  bool AlternateRows() const { return alternate_; }
  void SetAlternateRows(bool b);
  static constexpr uint32_t kStripeColour = 0xEDF3FE;
  void SetDefaultRowHeight(int px);

  std::function<void()> Change;
  std::function<bool(int row, int column, int x, int y)> CellClick;
  std::function<void()> DoubleClick;
  std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
  std::function<bool(Graphics& g, int row, int column, int x, int y)> CellTextPaint;
  std::function<void(int row, int column)> CellAction;
  std::function<bool(DragItem& drag, int row)> DragRow;
  // A drag of rows that DragRow started has ended, dropped anywhere or nowhere.
  std::function<void()> DragEnded;
  virtual void Event_Change();
  virtual bool Event_CellClick(int row, int column, int x, int y);
  virtual void Event_DoubleClick();
  virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
  virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
  virtual void Event_CellAction(int row, int column);
  virtual bool Event_DragRow(DragItem& drag, int row);

  // Used by the view.
  void ApplyWidths();
  bool Quiet() const { return quiet_ > 0; }
  bool Editable(int column) const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // The current row (else the first selected one) where the list shows it.
  QPoint MenuKeyPoint() const override;

 private:
  void CheckRow(int row) const;
  // The least width of each "*" column as the list now shows it.
  std::vector<int> StarMinimum() const;
  ListView* v_ = nullptr;
  ListModel* m_ = nullptr;  // owned by the view
  int columns_ = 1;
  std::string widthSpec_;
  bool heading_ = false;
  bool alternate_ = false;
  int selectionType_ = 0;
  int quiet_ = 0;
  std::vector<bool> editable_;
};

}  // namespace pf
