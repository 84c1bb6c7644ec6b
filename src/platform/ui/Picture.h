#pragma once

#include <string>

#include <QIcon>
#include <QPixmap>

#include "platform/core/Ref.h"

namespace pf {

// A bundled picture, loaded by the name the system's code uses ("Info.pct"). The file (or a
// copy of the same base name as .svg or .png) must be there; how it looks comes, in order,
// from the desktop's icon theme where a standard icon fits the picture's use, from our own
// SVG drawing, or from the PNG copy with its "@2x" twin for high-density screens.
class Picture {
 public:
  explicit Picture(QPixmap pm) : pixmap_(pm), icon_(pm) {}
  // `size` is the picture's size in layout pixels; the icon draws it at any density.
  Picture(QIcon icon, QSize size) : pixmap_(icon.pixmap(size, 1.0)), icon_(std::move(icon)) {}
  // nil when neither the file nor a copy exists.
  static Ref<Picture> Open(const std::string& name);
  // A standard icon of the desktop's theme by its freedesktop name, nil when it has none.
  static Ref<Picture> FromTheme(const std::string& iconName, int size = 22);

  int Width() const { return pixmap_.width(); }
  int Height() const { return pixmap_.height(); }
  const QPixmap& Pixmap() const { return pixmap_; }
  // The same picture at the screen's density, for drawing.
  const QIcon& Icon() const { return icon_; }
  QPixmap PixmapFor(qreal devicePixelRatio) const;

 private:
  QPixmap pixmap_;
  QIcon icon_;
};

}  // namespace pf
