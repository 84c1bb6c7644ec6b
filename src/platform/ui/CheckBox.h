#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QCheckBox;

namespace pf {

// A check box. Action follows every real change of Value, by the user or by code.
class CheckBox : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  bool Value() const;
  void SetValue(bool v);

  std::function<void()> Action;
  virtual void Event_Action();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QCheckBox* b_ = nullptr;
  std::string caption_;
};

}  // namespace pf
