#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QPushButton;

namespace pf {

// A push button. The default button takes Return and Enter, the cancel button Escape,
// unless the focused control uses the key itself.
class PushButton : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);
  bool Default() const { return default_; }
  void SetDefault(bool b);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool b);
  // Presses the button from code: raises Action.
  void Push();

  std::function<void()> Action;
  virtual void Event_Action();

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QPushButton* b_ = nullptr;
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
};

}  // namespace pf
