/*
 * Turns a resource name into a picture whose size comes from the bitmap file and whose look comes
 * from the best source at hand. Open tries the theme icon, then the SVG, then the bitmap itself,
 * and gives nullptr when none of them can be used.
 */
#include "platform/ui/Picture.h"

#include <QFileInfo>

#include <map>
#include <vector>

#include "platform/ui/IconTheme.h"
#include "platform/ui/Resources.h"

namespace pf {
namespace {

// Pictures whose use a standard icon names (freedesktop icon naming), best name first. A
// browser's picture is that browser's own icon where one is installed; the generic
// "web-browser" would show every browser alike.
const std::map<std::string, std::vector<const char*>>& ThemeNames() {
  static const std::map<std::string, std::vector<const char*>> names = {
      {"Info", {"dialog-information"}},   {"Spref", {"preferences-system"}},
      {"openfolder", {"folder-open"}},    {"ScriptIcon", {"text-x-script"}},
      {"FF", {"firefox", "firefox-esr"}}, {"OP", {"opera"}},
  };
  return names;
}

// Takes the first name the theme can supply, so the order in ThemeNames is the order of
// preference.
QIcon ThemeIcon(const std::vector<const char*>& names, int size) {
  const IconTheme themes = IconTheme::Desktop();
  for (const char* name : names)
    if (QIcon icon = themes.Find(name, size); !icon.isNull()) return icon;
  return {};
}

QIcon FileIcon(const QString& path) {
  QIcon icon(path);
  const QFileInfo f(path);
  const QString twice = f.path() + "/" + f.completeBaseName() + "@2x." + f.suffix();
  if (QFileInfo(twice).isFile()) icon.addFile(twice);
  return icon;
}

}  // namespace

Ref<Picture> Picture::Open(const std::string& name) {
  std::string base = name;
  if (auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  // "Info.pct" has the base "Info": the lookups are Info.svg, then Info.pct, then Info.png. A name
  // without a dot is its own base.
  const std::string svg = ResourcePath(base + ".svg");
  std::string file;
  for (const std::string& candidate : {name, base + ".png"}) {
    file = ResourcePath(candidate);
    if (!file.empty()) break;
  }
  if (file.empty() && svg.empty()) return nullptr;
  QPixmap plain;
  if (!file.empty()) plain.load(QString::fromStdString(file));
  // The 22 by 22 size serves pictures that have only an SVG, or a bitmap that did not load.
  const QSize size = plain.isNull() ? QSize(22, 22) : plain.size();
  if (auto it = ThemeNames().find(base); it != ThemeNames().end()) {
    QIcon icon = ThemeIcon(it->second, size.width());
    if (!icon.isNull()) return New<Picture>(icon, size);
  }
  if (!svg.empty()) {
    QIcon icon(QString::fromStdString(svg));
    // An SVG that renders to nothing falls through to the bitmap.
    if (!icon.pixmap(size, 1.0).isNull()) return New<Picture>(icon, size);
  }
  if (plain.isNull()) return nullptr;
  return New<Picture>(FileIcon(QString::fromStdString(file)), size);
}

QPixmap Picture::PixmapFor(qreal devicePixelRatio) const {
  if (devicePixelRatio <= 1.0) return pixmap_;
  // The size is in layout pixels: 22 by 22 at ratio 2 asks for up to 44 by 44 device pixels.
  QPixmap pm = icon_.pixmap(pixmap_.size(), devicePixelRatio);
  return pm.isNull() ? pixmap_ : pm;
}

Ref<Picture> Picture::FromTheme(const std::string& iconName, int size) {
  QIcon icon = IconTheme::Desktop().Find(QString::fromStdString(iconName), size);
  if (icon.isNull()) return nullptr;
  return New<Picture>(icon, QSize(size, size));
}

}  // namespace pf
