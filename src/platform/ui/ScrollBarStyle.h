#pragma once

#include <QColor>
#include <QProxyStyle>

#include <map>
#include <tuple>
#include <utility>

class QStyleOptionSlider;

namespace pf {

// The application's style with scroll bars whose handle stands out from its groove. Some
// styles draw the handle barely lighter than the groove (the toolkit's own style, which a plain
// X server without a desktop theme gets, shows a white handle beside a white list); where the
// style's handle lacks contrast for the palette at hand, a handle of the palette's text colour,
// toned down to 3:1 against the groove, is drawn over it. Styles whose handle stands out draw
// alone.
class ScrollBarStyle : public QProxyStyle {
 public:
  explicit ScrollBarStyle(QStyle* base);

  // Wraps the application's style, once.
  static void Install();

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

  // The least contrast of the style's handle against its groove that counts as visible.
  static constexpr double kVisible = 1.6;

 private:
  // The handle and groove colours the base style draws for such a scroll bar.
  std::pair<QColor, QColor> Drawn(const QStyleOptionSlider& bar) const;

  // Keyed by palette, orientation, the bar's state and whether the handle is the active part.
  mutable std::map<std::tuple<qint64, int, int, bool>, std::pair<QColor, QColor>> drawn_;
};

}  // namespace pf
