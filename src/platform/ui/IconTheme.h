#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <vector>

namespace pf {

// Standard icons (freedesktop icon naming) of the installed icon themes: the theme the
// toolkit reports, the themes it inherits, then Adwaita and hicolor, whatever was reported.
// Qt's own lookup stops at the reported theme's inheritance, and on a bare X display it
// reports "hicolor", which has no folder or information icon.
class IconTheme {
 public:
  // `reported` may be empty; `searchPaths` are the folders holding theme folders.
  IconTheme(const QString& reported, QStringList searchPaths);
  // The themes of this desktop, as Qt reports them, in its icon folders and the system's.
  static IconTheme Desktop();

  // `name` (else `name`-symbolic) from the first theme that draws it at `size` layout pixels:
  // from a picture of exactly that size, with its double-size twin when the theme has one,
  // or from a scalable drawing; never a picture resampled from another size. Null if none.
  QIcon Find(const QString& name, int size) const;
  // The order the themes are looked through.
  QStringList Themes() const;

 private:
  struct Folder {
    QString path;  // relative to the theme's folder
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    bool scalable = false;
  };
  struct Theme {
    QString name;
    QStringList roots;  // every search path's folder of this theme
    std::vector<Folder> folders;
    QStringList inherits;
  };

  void Add(const QString& name, bool last = false);
  bool Load(const QString& name, Theme& theme) const;
  static QString FileIn(const Theme& theme, const QString& name, int size, int scale,
                        bool allowScalable);

  QStringList searchPaths_;
  std::vector<Theme> themes_;
};

}  // namespace pf
