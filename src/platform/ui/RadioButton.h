#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QRadioButton;

namespace pf {

// A radio button, exclusive among the radio buttons of the same container (group box).
// Action is raised for the button that becomes selected.
class RadioButton : public Control {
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
  void Toggled(bool on);
  QRadioButton* b_ = nullptr;
  std::string caption_;
};

}  // namespace pf
