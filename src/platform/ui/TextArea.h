#pragma once

#include <functional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/TextEditing.h"

class QPlainTextEdit;

namespace pf {

// A multi-line plain text area. Lines end with CR in Text, as the system's code expects;
// LF and CRLF given to SetText are read as line ends too. Tab moves the focus on, so the
// controls after the area stay in reach; an area that needs tab characters opts in. While
// focused it serves the Edit menu.
class TextArea : public Control {
 public:
  std::string Text() const;
  void SetText(const std::string& s);
  void AppendText(const std::string& s);
  int SelStart() const;
  void SetSelStart(int v);
  int SelLength() const;
  void SetSelLength(int v);
  std::string SelText() const;
  void SetSelText(const std::string& s);
  bool ReadOnly() const;
  void SetReadOnly(bool b);
  // True: Tab types a tab character instead of moving the focus.
  bool AcceptTabs() const;
  void SetAcceptTabs(bool b);
  // The first visible line.
  int ScrollPosition() const;
  void SetScrollPosition(int line);

  std::function<void()> TextChange;
  virtual void Event_TextChange();

  const TextEditing* Editing() const override { return &editing_; }

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  QPlainTextEdit* e_ = nullptr;
  TextEditing editing_;
};

}  // namespace pf
