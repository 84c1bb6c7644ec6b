/*
 * Repaints the scroll bar handle where the base style gives it too little contrast with its
 * groove. drawComplexControl lets the base style draw first, asks Drawn for the two colours and
 * paints a rounded handle over the old one only if their contrast is below kVisible. Drawn
 * measures the colours on a probe bar painted off screen and caches them, so that repeated paints
 * in the same state need no new probe.
 */
#include "platform/ui/ScrollBarStyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include "platform/ui/Contrast.h"

namespace pf {

ScrollBarStyle::ScrollBarStyle(QStyle* base) : QProxyStyle(base) {}

void ScrollBarStyle::Install() {
  QStyle* current = QApplication::style();
  // A second call stops here, as the style in use is then already this one.
  if (!current || dynamic_cast<ScrollBarStyle*>(current)) return;
  // A fresh instance of the style in use: the proxy owns its base.
  if (QStyle* base = QStyleFactory::create(current->name()))
    QApplication::setStyle(new ScrollBarStyle(base));
}

std::pair<QColor, QColor> ScrollBarStyle::Drawn(const QStyleOptionSlider& bar) const {
  // The key holds the palette, orientation and state the colours may depend on. Position and
  // length are left out because the probe sets its own.
  const auto key = std::make_tuple(
      bar.palette.cacheKey(), static_cast<int>(bar.orientation),
      static_cast<int>(bar.state & (State_Enabled | State_Sunken | State_MouseOver)),
      bar.activeSubControls == SC_ScrollBarSlider);
  if (auto it = drawn_.find(key); it != drawn_.end()) return it->second;
  // A bar of its own, drawn off screen with the handle at the start.
  QStyleOptionSlider probe = bar;
  const int thickness = pixelMetric(PM_ScrollBarExtent, &bar, nullptr);
  probe.rect =
      bar.orientation == Qt::Vertical ? QRect(0, 0, thickness, 240) : QRect(0, 0, 240, thickness);
  // The handle sits at the start and a page of 25 in a range of 100 leaves free groove after it,
  // so both can be sampled.
  probe.minimum = 0;
  probe.maximum = 100;
  probe.pageStep = 25;
  probe.sliderPosition = probe.sliderValue = 0;
  probe.upsideDown = false;
  QImage img(probe.rect.size(), QImage::Format_RGB32);
  img.fill(bar.palette.color(QPalette::Base));
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter p(&img);
    // Goes to the base style directly: this class's own drawComplexControl would call Drawn again
    // before the cache is filled.
    baseStyle()->drawComplexControl(CC_ScrollBar, &probe, &p, nullptr);
  }
  const QRect handle = baseStyle()->subControlRect(CC_ScrollBar, &probe, SC_ScrollBarSlider);
  const QRect groove = baseStyle()->subControlRect(CC_ScrollBar, &probe, SC_ScrollBarAddPage);
  const auto at = [&img](const QRect& r) {
    // An empty part gives an invalid colour, at which drawComplexControl leaves the base style's
    // drawing as it is.
    return r.isEmpty() ? QColor() : QColor(img.pixel(r.center()));
  };
  return drawn_[key] = {at(handle), at(groove)};
}

void ScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
  // A bar with nothing to scroll, or drawn without its handle, stays as the base style drew it.
  if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarSlider) ||
      bar->maximum <= bar->minimum)
    return;
  const auto [handle, groove] = Drawn(*bar);
  if (!handle.isValid() || !groove.isValid() || Contrast(handle, groove) >= kVisible) return;
  const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
  if (slider.isEmpty()) return;
  const bool held = bar->state & State_Sunken && bar->activeSubControls == SC_ScrollBarSlider;
  const QColor ink = bar->palette.color(QPalette::WindowText);
  // A handle being dragged gets the stronger contrast target, 4.5 instead of 3, so that the press
  // shows.
  const QColor fill = TowardsContrast(groove, ink, groove, held ? 4.5 : 3.0);
  const bool vertical = bar->orientation == Qt::Vertical;
  // The handle is inset more across the bar than along it: a vertical one 14 wide becomes 8 wide,
  // with a corner radius of 4.
  const QRect inner = vertical ? slider.adjusted(3, 1, -3, -1) : slider.adjusted(1, 3, -1, -3);
  painter->save();
  // The groove colour first covers the base style's handle, which would otherwise show around the
  // narrower rounded one.
  painter->fillRect(slider, groove);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(fill);
  const qreal radius = (vertical ? inner.width() : inner.height()) / 2.0;
  painter->drawRoundedRect(QRectF(inner), radius, radius);
  painter->restore();
}

}  // namespace pf
