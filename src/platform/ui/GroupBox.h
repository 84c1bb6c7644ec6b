#pragma once

#include <string>

#include "platform/ui/Control.h"

class QGroupBox;

namespace pf {

// A framed, captioned container. Its controls are hidden and disabled with it, and its radio
// buttons are exclusive among themselves.
class GroupBox : public Control {
 public:
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& s);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QGroupBox* g_ = nullptr;
  std::string caption_;
};

}  // namespace pf
