#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QComboBox;

namespace pf {

// A pop-up menu. It starts with ListIndex -1 and stays there while rows are added; adding
// rows and DeleteAllRows raise no Change. Change follows every real change of ListIndex, by
// the user or by code.
class PopupMenu : public Control {
 public:
  void AddRow(const std::string& text);
  void InsertRow(int index, const std::string& text);
  void RemoveRow(int index);
  void DeleteAllRows();
  int ListCount() const;
  std::string List(int index) const;
  int ListIndex() const;
  void SetListIndex(int index);
  void SetValue(int index) { SetListIndex(index); }
  // The text of the chosen row, "" when none.
  std::string Text() const;

  std::function<void()> Change;
  virtual void Event_Change();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  void IndexChanged(int index);
  QComboBox* b_ = nullptr;
  bool silent_ = false;
  int last_ = -1;
};

}  // namespace pf
