#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QTabWidget;

namespace pf {

// A tab panel: the tabs choose the page. Controls name their page counted from 1; Value
// counts from 0. Change follows every real change of Value, by a click or by code.
class TabPanel : public Control {
 public:
  void AddItem(const std::string& caption);
  void SetPageCount(int n);
  int PageCount() const;
  std::string Caption(int page) const;
  void SetCaption(int page, const std::string& s);
  int Value() const;
  void SetValue(int v);
  int ShownPage() const override { return Value(); }

  std::function<void()> Change;
  virtual void Event_Change();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QTabWidget* t_ = nullptr;
  bool building_ = false;
};

}  // namespace pf
