#pragma once

#include <string>

#include <QPixmap>

#include "platform/core/Ref.h"

namespace pf {

// A bundled picture, loaded by the name the system's code uses ("Info.pct"); a PNG copy of
// the same base name stands in for pictures Qt cannot read.
class Picture {
 public:
  explicit Picture(QPixmap pm) : pixmap_(std::move(pm)) {}
  // nil when neither the file nor a PNG copy exists.
  static Ref<Picture> Open(const std::string& name);

  int Width() const { return pixmap_.width(); }
  int Height() const { return pixmap_.height(); }
  const QPixmap& Pixmap() const { return pixmap_; }

 private:
  QPixmap pixmap_;
};

}  // namespace pf
