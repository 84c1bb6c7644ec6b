/*
 * Measures colour contrast from relative luminance and shifts a colour in small steps until it
 * stands out enough.
 */
#include "platform/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

double Luminance(const QColor& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// From black towards white on black with a ratio of 4.5, step 9 reaches about 4.4 and step 10
// about 5.3, so mid grey is returned. A `from` that already meets the ratio comes back unchanged.
QColor TowardsContrast(const QColor& from, const QColor& to, const QColor& back, double ratio) {
  QColor c = from;
  for (int step = 1; step <= 20 && Contrast(c, back) < ratio; ++step) {
    const double t = step / 20.0;
    c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                         from.greenF() + (to.greenF() - from.greenF()) * t,
                         from.blueF() + (to.blueF() - from.blueF()) * t);
  }
  return c;
}

}  // namespace pf
