#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <QValidator>

namespace pf {
namespace {

QString OneLine(QString s) {
  s.remove('\r');
  s.remove('\n');
  return s;
}

// Checks what the user types or pastes; Qt does not validate setText.
class InputRule : public QValidator {
 public:
  InputRule(const int& limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int& pos) const override {
    const int before = static_cast<int>(input.size());
    input = OneLine(input);
    pos = std::max(0, pos - (before - static_cast<int>(input.size())));
    if (limit_ > 0 && input.size() > limit_) return Invalid;
    return Acceptable;
  }

 private:
  const int& limit_;
};

}  // namespace

QWidget* TextField::CreateWidget(QWidget* parent) {
  e_ = new QLineEdit(parent);
  e_->setValidator(new InputRule(limit_, e_));
  QObject::connect(e_, &QLineEdit::textChanged,
                   [this](const QString&) { Raise("TextChange", [&] { Event_TextChange(); }); });
  return e_;
}

std::string TextField::Text() const {
  return e_->text().toStdString();
}

void TextField::SetText(const std::string& s) {
  const QString t = OneLine(QString::fromStdString(s));
  if (t != e_->text()) e_->setText(t);
}

int TextField::SelStart() const {
  return e_->hasSelectedText() ? e_->selectionStart() : e_->cursorPosition();
}

void TextField::SetSelStart(int v) {
  e_->setCursorPosition(std::clamp(v, 0, static_cast<int>(e_->text().size())));
}

int TextField::SelLength() const {
  return static_cast<int>(e_->selectedText().size());
}

void TextField::SetSelLength(int v) {
  const int start = SelStart();
  const int len = std::clamp(v, 0, static_cast<int>(e_->text().size()) - start);
  if (len == 0)
    e_->setCursorPosition(start);
  else
    e_->setSelection(start, len);
}

std::string TextField::SelText() const {
  return e_->selectedText().toStdString();
}

void TextField::SetSelText(const std::string& s) {
  const QString t = OneLine(QString::fromStdString(s));
  QString all = e_->text();
  const int start = SelStart();
  all.replace(start, SelLength(), t);
  SetText(all.toStdString());
  e_->setCursorPosition(start + static_cast<int>(t.size()));
}

bool TextField::ReadOnly() const {
  return e_->isReadOnly();
}
void TextField::SetReadOnly(bool b) {
  e_->setReadOnly(b);
}
void TextField::SetPassword(bool b) {
  e_->setEchoMode(b ? QLineEdit::Password : QLineEdit::Normal);
}
void TextField::SetLimitText(int n) {
  limit_ = n;
}

void TextField::SetAlignment(int a) {
  e_->setAlignment(a == 2 ? Qt::AlignHCenter : a == 3 ? Qt::AlignRight : Qt::AlignLeft);
}

void TextField::Event_TextChange() {
  if (TextChange) TextChange();
}

}  // namespace pf
