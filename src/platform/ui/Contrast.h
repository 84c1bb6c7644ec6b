#pragma once

#include <QColor>

namespace pf {

// The contrast ratio of two colours as WCAG measures it: 1 for the same, 21 for black on white.
double Contrast(const QColor& a, const QColor& b);

// `from` moved towards `to` in twentieths until it stands `ratio` against `back`; `to` itself
// when no step does.
QColor TowardsContrast(const QColor& from, const QColor& to, const QColor& back, double ratio);

}  // namespace pf
