#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TextEditing.h"

class QLineEdit;

namespace pf {

// A single-line text field. Text drops CR and LF (the system keeps such texts in line-based
// files) unless the field keeps line ends. While focused it serves the Edit menu. LimitText limits
// typing and pasting only, never text set from code, which the user may then shorten but not
// lengthen. Selection positions count characters from 0. TextChange follows every real change of
// Text.
class TextField : public Control {
 public:
  std::string Text() const;
  void SetText(const std::string& s);
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  std::string SelText() const;
  void SetSelText(const std::string& s);
  bool ReadOnly() const;
  void SetReadOnly(bool b);
  void SetPassword(bool b);
  int LimitText() const { return limit_; }
  void SetLimitText(int n);
  // 0 default, 1 left, 2 centre, 3 right.
  void SetAlignment(int a);

  // True: line ends that a paste or drop brings in stay, as CR (shown as blanks), for an
  // owner that takes several lines at once; Text then holds CR. SetText still drops them.
  // Several lines put into text never join it: the field's own text (without the selection
  // they replaced) comes first, then CR and what was put in.
  bool KeepsLineEnds() const { return keepLineEnds_; }
  void SetKeepsLineEnds(bool b) { keepLineEnds_ = b; }
  // True for an owner that takes pasted lines out of the field: they replace no selected part
  // of its text, which comes first whole.
  void SetLinesLeave(bool b) { linesLeave_ = b; }
  // Puts `s` in place of the selection as a paste by the user would (the limit and line ends
  // as for a paste).
  void Paste(const std::string& s);

  std::function<void()> TextChange;
  virtual void Event_TextChange();

  const TextEditing* Editing() const override { return &editing_; }

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  QLineEdit* Edit() const { return e_; }

 private:
  QLineEdit* e_ = nullptr;
  TextEditing editing_;
  bool keepLineEnds_ = false;
  bool linesLeave_ = false;
  int limit_ = 0;
  int length_ = 0;         // of the text the last change left
  bool fromCode_ = false;  // inside SetText, which the limit never stops
};

}  // namespace pf
