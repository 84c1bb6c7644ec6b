#pragma once

#include <QAbstractButton>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/ui/CompactText.h"

namespace pf {

// A check box or radio button widget that draws its caption itself: 4 px after the
// indicator, centred on the first face's line metrics (see DrawCompactText), and takes a
// click anywhere in its rectangle.
template <class Button, QStyle::ControlElement kElement, QStyle::SubElement kIndicator>
class CaptionButton : public Button {
 public:
  using Button::Button;
  static constexpr int kSpacing = 4;

  void SetCaption(const QString& caption) {
    caption_ = caption;
    QString escaped = caption;
    this->setText(escaped.replace('&', QStringLiteral("&&")));  // no mnemonic
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    opt.text.clear();
    this->style()->drawControl(kElement, &opt, &p, this);
    const QRect box = this->style()->subElementRect(kIndicator, &opt, this);
    const QRect text(box.right() + 1 + kSpacing, 0, this->width() - box.right() - 1 - kSpacing,
                     this->height());
    p.setPen(this->palette().color(QPalette::WindowText));
    DrawCompactText(p, text, caption_, this->font(), Qt::AlignLeft | Qt::AlignVCenter, false);
  }
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }

 private:
  QString caption_;
};

}  // namespace pf
