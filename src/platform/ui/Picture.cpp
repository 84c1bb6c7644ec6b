#include "platform/ui/Picture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <map>

#include "platform/ui/Resources.h"

namespace pf {
namespace {

// Pictures whose use a standard icon names (freedesktop icon naming).
const std::map<std::string, const char*>& ThemeNames() {
  static const std::map<std::string, const char*> names = {
      {"Info", "dialog-information"}, {"Spref", "preferences-system"},
      {"openfolder", "folder-open"},  {"ScriptIcon", "text-x-script"},
      {"SF", "web-browser"},          {"IE", "web-browser"},
      {"CM", "web-browser"},          {"MZ", "web-browser"},
      {"OW", "web-browser"},          {"IC", "web-browser"},
      {"OP", "web-browser"},          {"NN", "web-browser"},
      {"FF", "web-browser"},
  };
  return names;
}

// Without a desktop (no platform theme) Qt looks in no icon folder: use the system's, with
// Adwaita as the theme. A desktop's own theme is left alone.
void PrepareIconTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  if (!QIcon::themeName().isEmpty()) return;
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& d : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                                    QStandardPaths::LocateDirectory))
    if (!paths.contains(d)) paths << d;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName("Adwaita");
}

// True when the theme draws `name` from a scalable drawing. The folders are walked and the
// name compared as it is: a name filter would make Qt compile a wildcard pattern, and that
// alone maps and runs the whole regular-expression library at start-up.
bool Scalable(const QString& name) {
  const QString file = name + ".svg";
  for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName()}) {
    if (theme.isEmpty()) continue;
    for (const QString& dir : QIcon::themeSearchPaths()) {
      const QString top = dir + "/" + theme + "/scalable";
      if (QFileInfo(top + "/" + file).isFile()) return true;
      QDirIterator it(top, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
      while (it.hasNext())
        if (QFileInfo(it.next() + "/" + file).isFile()) return true;
    }
  }
  return false;
}

// The theme's icon drawn at whole multiples of `size`: a size the theme has as a picture, or
// a scalable drawing (the symbolic variant), never one resampled to fit.
QIcon ThemeIcon(const QString& name, int size) {
  PrepareIconTheme();
  for (const QString& n : {name, name + "-symbolic"}) {
    if (!QIcon::hasThemeIcon(n)) continue;
    QIcon icon = QIcon::fromTheme(n);
    if (icon.availableSizes().contains(QSize(size, size)) || Scalable(n)) return icon;
  }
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
  const std::string svg = ResourcePath(base + ".svg");
  std::string file;
  for (const std::string& candidate : {name, base + ".png"}) {
    file = ResourcePath(candidate);
    if (!file.empty()) break;
  }
  if (file.empty() && svg.empty()) return nullptr;
  QPixmap plain;
  if (!file.empty()) plain.load(QString::fromStdString(file));
  const QSize size = plain.isNull() ? QSize(22, 22) : plain.size();
  if (auto it = ThemeNames().find(base); it != ThemeNames().end()) {
    QIcon icon = ThemeIcon(it->second, size.width());
    if (!icon.isNull()) return New<Picture>(icon, size);
  }
  if (!svg.empty()) {
    QIcon icon(QString::fromStdString(svg));
    if (!icon.pixmap(size, 1.0).isNull()) return New<Picture>(icon, size);
  }
  if (plain.isNull()) return nullptr;
  return New<Picture>(FileIcon(QString::fromStdString(file)), size);
}

QPixmap Picture::PixmapFor(qreal devicePixelRatio) const {
  if (devicePixelRatio <= 1.0) return pixmap_;
  QPixmap pm = icon_.pixmap(pixmap_.size(), devicePixelRatio);
  return pm.isNull() ? pixmap_ : pm;
}

Ref<Picture> Picture::FromTheme(const std::string& iconName, int size) {
  QIcon icon = ThemeIcon(QString::fromStdString(iconName), size);
  if (icon.isNull()) return nullptr;
  return New<Picture>(icon, QSize(size, size));
}

}  // namespace pf
