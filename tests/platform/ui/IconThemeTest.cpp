#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ui/IconTheme.h"
#include "platform/ui/Picture.h"

namespace {

// Icon themes in a folder of their own: each theme's index and its icons, one flat colour
// per file so a test sees which file was taken.
class ThemeFolder {
 public:
  ThemeFolder() { EXPECT_TRUE(dir_.isValid()); }
  QString Path() const { return dir_.path(); }

  // `folders` are index.theme groups, "path:Size:Scale:Type".
  void Theme(const QString& name, const QString& inherits, const QStringList& folders) {
    QString index = "[Icon Theme]\nName=" + name + "\n";
    if (!inherits.isEmpty()) index += "Inherits=" + inherits + "\n";
    QStringList paths;
    QString groups;
    for (const QString& f : folders) {
      const QStringList p = f.split(':');
      paths << p[0];
      groups += "\n[" + p[0] + "]\nSize=" + p[1] + "\nScale=" + p[2] + "\nType=" + p[3] + "\n";
      if (p[3] == "Scalable") groups += "MinSize=8\nMaxSize=512\n";
      QDir(dir_.path()).mkpath(name + "/" + p[0]);
    }
    Write(name + "/index.theme", index + "Directories=" + paths.join(',') + "\n" + groups);
  }
  void Png(const QString& file, int size, QColor colour) {
    QImage img(size, size, QImage::Format_RGB32);
    img.fill(colour);
    EXPECT_TRUE(img.save(dir_.filePath(file)));
  }
  void Svg(const QString& file, QColor colour) {
    Write(file,
          "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' "
          "height='16' fill='" +
              colour.name() + "'/></svg>");
  }

 private:
  void Write(const QString& file, const QString& text) {
    QFile f(dir_.filePath(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  QTemporaryDir dir_;
};

// Qt's icon theme and folders as they were before the test.
struct RestoreQtTheme {
  QStringList paths = QIcon::themeSearchPaths();
  QString name = QIcon::themeName();
  ~RestoreQtTheme() {
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(name);
  }
};

QColor Centre(const QIcon& icon, qreal dpr) {
  const QImage img = icon.pixmap(QSize(22, 22), dpr).toImage();
  return img.pixelColor(img.width() / 2, img.height() / 2);
}

// The desktop's theme, what it inherits, then Adwaita, then hicolor: the first that draws the
// icon at the size (exactly, or from a scalable drawing) gives it, its own name before the
// symbolic one; whatever theme was reported, Adwaita and hicolor are looked through.
TEST(IconThemeTest, LooksThroughInheritedThemesThenAdwaitaThenHicolor) {
  ThemeFolder f;
  f.Theme("Desk", "Parent", {"22x22/apps:22:1:Fixed"});
  f.Theme("Parent", "hicolor",
          {"22x22/places:22:1:Fixed", "22x22@2/places:22:2:Fixed", "24x24/places:24:1:Fixed"});
  f.Theme("Adwaita", "hicolor", {"scalable/status:16:1:Scalable"});
  f.Theme("hicolor", "", {"22x22/apps:22:1:Threshold"});
  f.Png("Desk/22x22/apps/qv-both.png", 22, Qt::red);
  f.Png("Parent/22x22/places/qv-parent.png", 22, Qt::yellow);
  f.Png("Parent/22x22@2/places/qv-parent.png", 44, Qt::cyan);
  f.Png("Parent/24x24/places/qv-wrong-size.png", 24, Qt::yellow);
  f.Svg("Adwaita/scalable/status/qv-both.svg", Qt::blue);
  f.Svg("Adwaita/scalable/status/qv-sym-symbolic.svg", Qt::magenta);
  f.Png("Adwaita/scalable/status/qv-flat-in-scalable.png", 22, Qt::green);
  f.Png("hicolor/22x22/apps/qv-last.png", 22, Qt::gray);

  const pf::IconTheme desk("Desk", {f.Path()});
  EXPECT_EQ(desk.Themes(), (QStringList{"Desk", "Parent", "Adwaita", "hicolor"}));
  const struct {
    const char* reported;
    const char* icon;
    QColor colour;  // invalid: not found
  } cases[] = {
      {"Desk", "qv-both", Qt::red},  // the desktop's own before Adwaita's
      {"Desk", "qv-parent", Qt::yellow},
      {"Desk", "qv-sym", Qt::magenta},
      {"Desk", "qv-last", Qt::gray},
      {"Desk", "qv-wrong-size", QColor()},
      {"Desk", "qv-flat-in-scalable", QColor()},
      {"hicolor", "qv-both", Qt::blue},  // what Qt reports on a bare X display
      {"hicolor", "qv-parent", QColor()},
      {"", "qv-both", Qt::blue},
      {"Missing", "qv-last", Qt::gray},
  };
  for (const auto& c : cases) {
    const QIcon icon = pf::IconTheme(c.reported, {f.Path()}).Find(c.icon, 22);
    ASSERT_EQ(!icon.isNull(), c.colour.isValid()) << c.reported << " " << c.icon;
    if (icon.isNull()) continue;
    EXPECT_EQ(Centre(icon, 1.0), c.colour) << c.reported << " " << c.icon;
  }
  // A picture's double-size twin draws it on a dense screen.
  const QIcon twin = desk.Find("qv-parent", 22);
  EXPECT_EQ(twin.pixmap(QSize(22, 22), 2.0).size(), QSize(44, 44));
  EXPECT_EQ(Centre(twin, 2.0), QColor(Qt::cyan));
}

// On a bare X display Qt reports "hicolor", which has no information icon: the bundled
// picture still takes Adwaita's.
TEST(IconThemeTest, BundledPictureTakesAdwaitaIconWhenQtReportsHicolor) {
  ThemeFolder f;
  f.Theme("hicolor", "", {"22x22/apps:22:1:Threshold"});
  f.Theme("Adwaita", "hicolor", {"22x22/status:22:1:Fixed"});
  f.Png("Adwaita/22x22/status/dialog-information.png", 22, Qt::green);
  const RestoreQtTheme restore;
  QIcon::setThemeSearchPaths({f.Path()});
  QIcon::setThemeName("hicolor");
  auto info = pf::Picture::Open("Info.pct");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->Pixmap().toImage().pixelColor(11, 11), QColor(Qt::green));
}

// A standard icon is taken from the theme at the size asked for, or from a drawing that
// scales, wherever below the theme's "scalable" folder it lies; never a picture resampled.
TEST(IconThemeTest, ThemeIconsComeAtTheirSizeOrFromADrawing) {
  ThemeFolder f;
  f.Theme("QvTest", "", {"16x16/apps:16:1:Fixed", "scalable/places:16:1:Scalable"});
  f.Png("QvTest/16x16/apps/qv-small.png", 16, Qt::red);
  f.Svg("QvTest/scalable/places/qv-drawn.svg", Qt::blue);
  const RestoreQtTheme restore;
  QIcon::setThemeSearchPaths({f.Path()});
  QIcon::setThemeName("QvTest");

  const struct {
    const char* icon;
    int size;
    bool found;
  } cases[] = {
      {"qv-drawn", 22, true},  {"qv-drawn", 48, true},   {"qv-small", 16, true},
      {"qv-small", 22, false}, {"qv-absent", 22, false},
  };
  for (const auto& c : cases) {
    auto picture = pf::Picture::FromTheme(c.icon, c.size);
    ASSERT_EQ(picture != nullptr, c.found) << c.icon << " " << c.size;
    if (!picture) continue;
    EXPECT_EQ(QSize(picture->Width(), picture->Height()), QSize(c.size, c.size)) << c.icon;
  }
  EXPECT_EQ(pf::Picture::FromTheme("qv-drawn", 22)->Pixmap().toImage().pixelColor(11, 11),
            QColor(Qt::blue));
}

}  // namespace
