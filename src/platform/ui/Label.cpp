#include "platform/ui/Label.h"

#include <QLabel>
#include <QPainter>

#include "platform/ui/CompactText.h"

namespace pf {
namespace {

// Keeps QLabel's plain text and palette, and draws the text in compact lines.
class LabelWidget : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    DrawCompactText(p, contentsRect(), text(), font(), alignment(), wordWrap());
  }
};

}  // namespace

Label::Label() = default;

QWidget* Label::CreateWidget(QWidget* parent) {
  l_ = new LabelWidget(parent);
  l_->setTextFormat(Qt::PlainText);
  l_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l_->setFocusPolicy(Qt::NoFocus);
  SetTabStop(false);
  return l_;
}

bool Label::ClickThrough() const {
  // With nothing to do with a click, a label (often a note laid over its check box) lets it
  // reach the control beneath.
  return !MouseDown && !MouseUp && !ConstructContextualMenu && HelpTag().empty() && !AcceptsDrops();
}

void Label::SetText(const std::string& s) {
  text_ = s;
  QString t = QString::fromStdString(s);
  t.replace("\r\n", "\n").replace('\r', '\n');
  l_->setText(t);
}

void Label::SetMultiline(bool b) {
  l_->setWordWrap(b);
}

void Label::SetTextAlign(int a) {
  const Qt::Alignment h = a == 2 ? Qt::AlignHCenter : a == 3 ? Qt::AlignRight : Qt::AlignLeft;
  l_->setAlignment(h | Qt::AlignTop);
}

void Label::SetTextColor(uint32_t c) {
  QPalette p = l_->palette();
  p.setColor(QPalette::WindowText, QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff));
  l_->setPalette(p);
}

}  // namespace pf
