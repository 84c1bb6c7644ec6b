#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class QToolButton;

namespace pf {

// A row of segments, one selected at a time. Action(index) follows a click on a segment and
// every real change of the selection made by code.
class SegmentedControl : public Control {
 public:
  void AddItem(const std::string& caption);
  int ItemCount() const { return static_cast<int>(buttons_.size()); }
  std::string Item(int i) const;
  // The selected segment, -1 for none.
  int Value() const { return selected_; }
  void SetValue(int index);

  std::function<void(int index)> Action;
  virtual void Event_Action(int index);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  void Select(int index, bool fromClick);
  QWidget* box_ = nullptr;
  std::vector<QToolButton*> buttons_;
  int selected_ = -1;
};

}  // namespace pf
