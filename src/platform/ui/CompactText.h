#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace pf {

// Draws text with the line metrics of the font's first (Latin) face. Qt gives a line the
// tallest ascent of every face it uses, and CJK faces with tall line metrics then push the
// text down and apart, out of the compact rectangles the layouts were drawn with.
//
// `r` is where the text may draw; Qt::AlignTop puts the first line at its top, AlignVCenter
// centres the lines. `wrap` breaks lines at the width (and wherever CJK allows). LF, CR and
// CR LF end lines. The pen is the painter's.
void DrawCompactText(QPainter& p, const QRect& r, const QString& text, const QFont& font,
                     Qt::Alignment align, bool wrap);

}  // namespace pf
