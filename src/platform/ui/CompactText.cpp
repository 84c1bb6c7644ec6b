/*
 * Lays text out with QTextLayout, then places each line itself at a fixed step taken from the
 * font's own metrics, and draws the result clipped to the rectangle.
 */
#include "platform/ui/CompactText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <vector>

namespace pf {

void DrawCompactText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                     Qt::Alignment align, bool wrap) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  // QTextLayout lays out one paragraph and breaks it at the line separator, not at a line feed.
  t.replace('\n', QChar::LineSeparator);
  QTextLayout layout(t, font, p.device());
  QTextOption opt(align & Qt::AlignHorizontal_Mask);
  opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(opt);
  const QFontMetricsF m(font, p.device());
  const qreal ascent = std::ceil(m.ascent());
  const qreal step = std::ceil(m.lineSpacing());
  std::vector<QTextLine> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width must be set before the next createLine, which starts where this line ends.
    line.setLineWidth(r.width());
    lines.push_back(line);
  }
  layout.endLayout();
  if (lines.empty()) return;
  // With ascent 12, descent 4 and step 18, two lines make 12 + 4 + 18 = 34; centred in a height of
  // 50 the first baseline is 8 + 12 = 20 below the top.
  const qreal block = ascent + std::ceil(m.descent()) + step * static_cast<qreal>(lines.size() - 1);
  qreal baseline = r.top() + ascent;
  if (align & Qt::AlignVCenter)
    baseline = r.top() + std::floor((r.height() - block) / 2) + ascent;
  else if (align & Qt::AlignBottom)
    baseline = r.bottom() + 1 - block + ascent;
  for (QTextLine& line : lines) {
    // A line draws its glyphs at its own ascent below its position.
    line.setPosition(QPointF(0, baseline - line.ascent()));
    baseline += step;
  }
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  layout.draw(&p, QPointF(r.left(), 0));
  p.restore();
}

}  // namespace pf
