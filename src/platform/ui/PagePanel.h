#pragma once

#include <functional>

#include "platform/ui/Control.h"

namespace pf {

// An invisible container of pages. Controls name their page counted from 1; Value, the shown
// page, counts from 0. Change follows every real change of Value.
class PagePanel : public Control {
 public:
  int PageCount() const { return pages_; }
  void SetPageCount(int n) { pages_ = n; }
  int Value() const { return value_; }
  void SetValue(int v);
  int ShownPage() const override { return value_; }

  std::function<void()> Change;
  virtual void Event_Change();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  int pages_ = 1;
  int value_ = 0;
};

}  // namespace pf
