/*
 * Wraps a QPlainTextEdit and converts line ends at the border: LF inside the widget, CR in the
 * strings handed out. Selection positions are the document's UTF-16 units, not bytes of those
 * UTF-8 strings. The editing callbacks act on the same widget and serve the Edit menu.
 */
#include "platform/ui/TextArea.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace pf {
namespace {

QString ToWidget(const std::string& s) {
  QString t = QString::fromStdString(s);
  // CR LF must go first, or "a\r\nb" would get two line ends.
  t.replace("\r\n", "\n").replace('\r', '\n');
  return t;
}

std::string ToStored(QString t) {
  // selectedText parts lines with U+2029, toPlainText with LF; both become CR.
  t.replace(QChar::ParagraphSeparator, '\r').replace('\n', '\r');
  return t.toStdString();
}

}  // namespace

QWidget* TextArea::CreateWidget(QWidget* parent) {
  e_ = new QPlainTextEdit(parent);
  e_->setTabChangesFocus(true);
  HookInput(e_->viewport());
  QObject::connect(e_, &QPlainTextEdit::textChanged,
                   [this] { Raise("TextChange", [&] { Event_TextChange(); }); });
  editing_ = TextEditing{
      .readOnly = [this] { return e_->isReadOnly(); },
      .hasSelection = [this] { return e_->textCursor().hasSelection(); },
      .hasText = [this] { return !e_->document()->isEmpty(); },
      .cut = [this] { e_->cut(); },
      .copy = [this] { e_->copy(); },
      .paste = [this] { e_->paste(); },
      .clear = [this] { e_->textCursor().removeSelectedText(); },
      .selectAll = [this] { e_->selectAll(); },
  };
  // Comes after the callbacks are filled in, because Serve copies cut, paste and clear into its
  // handlers.
  editing_.Serve(*this);
  return e_;
}

std::string TextArea::Text() const {
  return ToStored(e_->toPlainText());
}

void TextArea::SetText(const std::string& s) {
  const QString t = ToWidget(s);
  // Setting equal text would still reset the cursor and the undo history.
  if (t != e_->toPlainText()) e_->setPlainText(t);
}

void TextArea::AppendText(const std::string& s) {
  if (s.empty()) return;
  // A cursor of its own leaves the user's selection unreplaced.
  QTextCursor c(e_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(ToWidget(s));
}

int TextArea::SelStart() const {
  return e_->textCursor().selectionStart();
}

void TextArea::SetSelStart(int v) {
  QTextCursor c = e_->textCursor();
  // characterCount includes the final paragraph separator: "abc" counts 4, so positions run from 0
  // to 3. Moving without KeepAnchor drops the selection, so SelStart is set before SelLength.
  c.setPosition(std::clamp(v, 0, static_cast<int>(e_->document()->characterCount()) - 1));
  e_->setTextCursor(c);
}

int TextArea::SelLength() const {
  const QTextCursor c = e_->textCursor();
  return c.selectionEnd() - c.selectionStart();
}

void TextArea::SetSelLength(int v) {
  QTextCursor c = e_->textCursor();
  const int start = c.selectionStart();
  // In "abcdef" with the start at 4, a length of 10 ends at 6; a negative length selects nothing.
  const int end = std::clamp(start + std::max(0, v), start,
                             static_cast<int>(e_->document()->characterCount()) - 1);
  c.setPosition(start);
  c.setPosition(end, QTextCursor::KeepAnchor);
  e_->setTextCursor(c);
}

std::string TextArea::SelText() const {
  return ToStored(e_->textCursor().selectedText());
}

void TextArea::SetSelText(const std::string& s) {
  e_->textCursor().insertText(ToWidget(s));
}

bool TextArea::ReadOnly() const {
  return e_->isReadOnly();
}
void TextArea::SetReadOnly(bool b) {
  e_->setReadOnly(b);
}

bool TextArea::AcceptTabs() const {
  return !e_->tabChangesFocus();
}
void TextArea::SetAcceptTabs(bool b) {
  e_->setTabChangesFocus(!b);
}

int TextArea::ScrollPosition() const {
  return e_->verticalScrollBar()->value();
}
void TextArea::SetScrollPosition(int line) {
  e_->verticalScrollBar()->setValue(line);
}

void TextArea::Event_TextChange() {
  if (TextChange) TextChange();
}

}  // namespace pf
