#include "platform/ui/IconTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <map>

namespace pf {
namespace {

// index.theme as its groups of keys. Read line by line: QSettings would split the lists on
// its own rules, and a regular expression would map the whole library at start-up.
using Groups = std::map<QString, std::map<QString, QString>>;

Groups ReadIndex(const QString& file) {
  Groups groups;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
  QTextStream in(&f);
  QString group;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq > 0) groups[group][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
  }
  return groups;
}

QStringList List(const QString& value) {
  QStringList out;
  for (const QString& part : value.split(',', Qt::SkipEmptyParts))
    if (!part.trimmed().isEmpty()) out << part.trimmed();
  return out;
}

int Number(const std::map<QString, QString>& keys, const char* key, int otherwise) {
  auto it = keys.find(key);
  if (it == keys.end()) return otherwise;
  bool ok = false;
  const int n = it->second.toInt(&ok);
  return ok ? n : otherwise;
}

// Without a desktop (no platform theme) Qt names no theme and looks in no icon folder: give
// it the system's folders and Adwaita, for the toolkit's own dialogs. A reported theme stays.
void PrepareQtTheme() {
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

}  // namespace

IconTheme::IconTheme(const QString& reported, QStringList searchPaths)
    : searchPaths_(std::move(searchPaths)) {
  if (!reported.isEmpty()) Add(reported);
  Add("Adwaita");
  Add("hicolor", true);
}

IconTheme IconTheme::Desktop() {
  PrepareQtTheme();
  QStringList paths = QIcon::themeSearchPaths();
  QStringList more = {QDir::homePath() + "/.icons"};
  more << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons",
                                    QStandardPaths::LocateDirectory);
  for (const QString& d : more)
    if (!paths.contains(d)) paths << d;
  return IconTheme(QIcon::themeName(), paths);
}

// The theme and, depth first, the themes it inherits; each once. hicolor, which every theme
// inherits, comes last, after Adwaita.
void IconTheme::Add(const QString& name, bool last) {
  if (name == "hicolor" && !last) return;
  for (const Theme& t : themes_)
    if (t.name == name) return;
  Theme theme;
  if (!Load(name, theme)) return;
  const QStringList inherits = theme.inherits;
  themes_.push_back(std::move(theme));
  for (const QString& parent : inherits) Add(parent);
}

bool IconTheme::Load(const QString& name, Theme& theme) const {
  theme.name = name;
  for (const QString& dir : searchPaths_) {
    const QString root = dir + "/" + name;
    if (QFileInfo(root).isDir()) theme.roots << root;
  }
  // The first index found describes the theme; its files may lie in any of the roots.
  for (const QString& root : theme.roots) {
    const QString index = root + "/index.theme";
    if (!QFileInfo(index).isFile()) continue;
    const Groups groups = ReadIndex(index);
    auto head = groups.find("Icon Theme");
    if (head == groups.end()) continue;
    auto value = [&](const char* key) {
      auto it = head->second.find(key);
      return it == head->second.end() ? QString() : it->second;
    };
    theme.inherits = List(value("Inherits"));
    for (const QString& path : List(value("Directories")) + List(value("ScaledDirectories"))) {
      auto g = groups.find(path);
      if (g == groups.end()) continue;
      Folder f;
      f.path = path;
      f.size = Number(g->second, "Size", 0);
      f.scale = Number(g->second, "Scale", 1);
      f.minSize = Number(g->second, "MinSize", f.size);
      f.maxSize = Number(g->second, "MaxSize", f.size);
      auto type = g->second.find("Type");
      f.scalable = type != g->second.end() && type->second == "Scalable";
      if (f.size > 0) theme.folders.push_back(f);
    }
    return true;
  }
  return false;
}

// A file of `name` the theme draws at `size` x `scale`: a picture of exactly that size, or,
// when allowed, a drawing from a scalable folder that covers the size.
QString IconTheme::FileIn(const Theme& theme, const QString& name, int size, int scale,
                          bool allowScalable) {
  for (const Folder& f : theme.folders) {
    if (f.scale != scale) continue;
    const bool exact = f.size == size;
    const bool covers = allowScalable && f.scalable && f.minSize <= size && size <= f.maxSize;
    if (!exact && !covers) continue;
    for (const QString& root : theme.roots) {
      const QString base = root + "/" + f.path + "/" + name;
      if (QFileInfo(base + ".svg").isFile()) return base + ".svg";
      if (exact && QFileInfo(base + ".png").isFile()) return base + ".png";
    }
  }
  return {};
}

QIcon IconTheme::Find(const QString& name, int size) const {
  for (const Theme& theme : themes_) {
    for (const QString& n : {name, name + "-symbolic"}) {
      const QString file = FileIn(theme, n, size, 1, true);
      if (file.isEmpty()) continue;
      if (file.endsWith(".svg")) return QIcon(file);
      QIcon icon;
      icon.addFile(file, QSize(size, size));
      QString twice = FileIn(theme, n, size, 2, false);
      if (twice.isEmpty()) twice = FileIn(theme, n, 2 * size, 1, false);
      if (twice.endsWith(".png")) icon.addFile(twice, QSize(2 * size, 2 * size));
      return icon;
    }
  }
  return {};
}

QStringList IconTheme::Themes() const {
  QStringList names;
  for (const Theme& t : themes_) names << t.name;
  return names;
}

}  // namespace pf
