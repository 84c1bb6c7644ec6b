#include "platform/ui/FontMap.h"

#include <QStringList>

namespace pf {

namespace {

constexpr int kDefaultPixels = 12;

// Faces with Helvetica's widths: DejaVu Sans, the usual fallback, is about 10 % wider and
// cuts captions sized for those.
const QStringList& LatinFaces() {
  static const QStringList faces = {"Liberation Sans", "Nimbus Sans", "Nimbus Sans L",
                                    "Arimo",           "Helvetica",   "Arial"};
  return faces;
}

// Japanese faces first, so kana and kanji never take Chinese forms from a broader font; IPA
// P Gothic keeps lines as compact as the layouts expect.
const QStringList& JapaneseFaces() {
  static const QStringList faces = {"IPAPGothic",         "IPAGothic",          "Noto Sans CJK JP",
                                    "Noto Sans JP",       "VL PGothic",         "TakaoPGothic",
                                    "Source Han Sans JP", "Droid Sans Fallback"};
  return faces;
}

}  // namespace

QFont FontFor(const std::string& name, int size, bool bold) {
  QStringList families;
  if (!name.empty() && name != "System" && name != "SmallSystem" && name != "Osaka")
    families << QString::fromStdString(name);
  families << LatinFaces() << JapaneseFaces() << QStringLiteral("sans-serif");
  QFont f;
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(size > 0 ? size : kDefaultPixels);
  f.setBold(bold);
  return f;
}

}  // namespace pf
