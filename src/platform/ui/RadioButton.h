#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Control.h"

class QRadioButton;

namespace pf {

// A radio button, exclusive among the radio buttons of the same container (group box) and
// page: one group, one Tab stop (the chosen button), and the arrow keys move the choice.
// Action is raised for the button that becomes selected.
class RadioButton : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  bool Value() const;
  void SetValue(bool v);

  std::function<void()> Action;
  virtual void Event_Action();

  // The buttons of this one's group in tab order, this one among them.
  std::vector<RadioButton*> Group() const;
  // Selects the next (step 1) or previous (-1) usable button of the group, wrapping round,
  // and gives it the focus.
  void MoveChoice(int step);
  void TabOrderChanged() override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  void Toggled(bool on);
  void UpdateGroupTabStop();
  QRadioButton* b_ = nullptr;
  std::string caption_;
};

}  // namespace pf
