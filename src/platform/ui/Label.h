#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Control.h"

class QLabel;

namespace pf {

// A static text, always plain text (a server's words are never read as markup), top-aligned.
// A label without mouse handlers, help tag or drops lets clicks through to what lies under
// it (decided when its window opens and whenever its state is applied).
class Label : public Control {
 public:
  Label();
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);
  void SetCaption(const std::string& s) { SetText(s); }
  // Wraps at the control's width.
  void SetMultiline(bool b);
  // 0 default, 1 left, 2 centre, 3 right.
  void SetTextAlign(int a);
  void SetTextColor(uint32_t rgb);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  bool ClickThrough() const override;

 private:
  QLabel* l_ = nullptr;
  std::string text_;
};

}  // namespace pf
