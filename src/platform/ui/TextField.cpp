#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <QValidator>

#include <functional>
#include <limits>

namespace pf {
namespace {

QString OneLine(QString s) {
  s.remove('\r');
  s.remove('\n');
  return s;
}

// Every line end (LF, CR LF, CR) as one CR.
QString CrLines(QString s) {
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace('\n', '\r');
  return s;
}

// Drops line ends from every text (or makes them CR) and asks `fits` about the new length.
// Qt validates setText too, and stops checking an edit after a text it found invalid.
class InputRule : public QValidator {
 public:
  InputRule(std::function<bool(int)> fits, std::function<bool()> keep, QObject* parent)
      : QValidator(parent), fits_(std::move(fits)), keep_(std::move(keep)) {}
  State validate(QString& input, int& pos) const override {
    const int before = static_cast<int>(input.size());
    input = keep_() ? CrLines(input) : OneLine(input);
    pos = std::max(0, pos - (before - static_cast<int>(input.size())));
    return fits_(static_cast<int>(input.size())) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(int)> fits_;
  std::function<bool()> keep_;
};

}  // namespace

QWidget* TextField::CreateWidget(QWidget* parent) {
  e_ = new QLineEdit(parent);
  e_->setMaxLength(std::numeric_limits<int>::max());  // Qt would cut texts at 32767
  // An edit may not grow the text past the limit; a longer text from code stays and shrinks.
  e_->setValidator(new InputRule(
      [this](int n) { return fromCode_ || limit_ <= 0 || n <= std::max(limit_, length_); },
      [this] { return keepLineEnds_ && !fromCode_; }, e_));
  editing_ = TextEditing{
      .readOnly = [this] { return e_->isReadOnly(); },
      .hasSelection = [this] { return e_->hasSelectedText(); },
      .hasText = [this] { return !e_->text().isEmpty(); },
      // A password is neither copied nor cut away: QLineEdit's cut would still delete it.
      .cut =
          [this] {
            if (e_->echoMode() == QLineEdit::Normal) e_->cut();
          },
      .copy = [this] { e_->copy(); },
      .paste = [this] { e_->paste(); },
      .clear = [this] { e_->del(); },
      .selectAll = [this] { e_->selectAll(); },
  };
  editing_.Serve(*this);
  QObject::connect(e_, &QLineEdit::textChanged, [this](const QString& t) {
    length_ = static_cast<int>(t.size());
    Raise("TextChange", [&] { Event_TextChange(); });
  });
  return e_;
}

std::string TextField::Text() const {
  return e_->text().toStdString();
}

void TextField::SetText(const std::string& s) {
  const QString t = OneLine(QString::fromStdString(s));
  if (t == e_->text()) return;
  fromCode_ = true;
  e_->setText(t);
  fromCode_ = false;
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
