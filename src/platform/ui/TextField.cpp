#include "platform/ui/TextField.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>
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

// Where an edit may put text: the field's text and its selection (or the cursor) as the last
// change and cursor move left them. Qt validates before it tells of either.
struct Insertion {
  QString text;
  int start = 0;
  int length = 0;
};

// A paste or drop of several lines puts the field's own text first, alone on its line: the
// pasted text lands after a line end, wherever it was put, so that no pasted line is joined
// to the text around the cursor. The own text is the text without the selection the lines
// replaced, or with it (`whole`) when the lines leave the field. `input` is the text Qt made by
// putting text in place of `before`'s selection; any other text, or one without a line end
// put in, comes back unchanged.
QString OwnTextFirst(const QString& input, const Insertion& before, bool whole) {
  const int start = std::clamp(before.start, 0, static_cast<int>(before.text.size()));
  const int end = std::clamp(start + before.length, start, static_cast<int>(before.text.size()));
  const QString head = before.text.left(start);
  const QString tail = before.text.mid(end);
  const qsizetype pastedLength = input.size() - head.size() - tail.size();
  if (pastedLength <= 0 || !input.startsWith(head) || !input.endsWith(tail)) return input;
  const QString own = whole ? before.text : head + tail;
  if (own.trimmed().isEmpty()) return input;
  const QString pasted = input.mid(head.size(), pastedLength);
  if (!pasted.contains('\r')) return input;
  return own + '\r' + pasted;
}

// Drops line ends from every text (or makes them CR) and asks `fits` about the new length.
// Qt validates setText too, and stops checking an edit after a text it found invalid.
class InputRule : public QValidator {
 public:
  InputRule(std::function<bool(int)> fits, std::function<bool()> keep,
            std::function<bool()> linesLeave, QLineEdit* edit)
      : QValidator(edit),
        fits_(std::move(fits)),
        keep_(std::move(keep)),
        linesLeave_(std::move(linesLeave)),
        edit_(edit) {
    connect(edit, &QLineEdit::textChanged, this, &InputRule::Remember);
    connect(edit, &QLineEdit::selectionChanged, this, &InputRule::Remember);
    connect(edit, &QLineEdit::cursorPositionChanged, this, &InputRule::Remember);
  }
  State validate(QString& input, int& pos) const override {
    const int before = static_cast<int>(input.size());
    if (!keep_()) {
      input = OneLine(input);
    } else if (input == reordered_) {
      reordered_.clear();  // Qt validates the text it was given back once more
    } else {
      const QString given = input;
      input = OwnTextFirst(CrLines(input), before_, linesLeave_());
      if (input != given) reordered_ = input;
    }
    pos = std::clamp(pos - (before - static_cast<int>(input.size())), 0,
                     static_cast<int>(input.size()));
    return fits_(static_cast<int>(input.size())) ? Acceptable : Invalid;
  }

 private:
  void Remember() {
    before_.text = edit_->text();
    before_.start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    before_.length = static_cast<int>(edit_->selectedText().size());
  }

  std::function<bool(int)> fits_;
  std::function<bool()> keep_;
  std::function<bool()> linesLeave_;
  QLineEdit* edit_;
  Insertion before_;
  mutable QString reordered_;
};

}  // namespace

QWidget* TextField::CreateWidget(QWidget* parent) {
  e_ = new QLineEdit(parent);
  e_->setMaxLength(std::numeric_limits<int>::max());  // Qt would cut texts at 32767
  // An edit may not grow the text past the limit; a longer text from code stays and shrinks.
  e_->setValidator(new InputRule(
      [this](int n) { return fromCode_ || limit_ <= 0 || n <= std::max(limit_, length_); },
      [this] { return keepLineEnds_ && !fromCode_; }, [this] { return linesLeave_; }, e_));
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

void TextField::Paste(const std::string& s) {
  e_->insert(QString::fromStdString(s));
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
