#include "platform/ui/FontMap.h"

#include <QApplication>
#include <QStringList>

namespace pf {

QFont FontFor(const std::string& name, int size, bool bold) {
  QFont f = QApplication::font();
  static const QStringList kCjk = {"Noto Sans CJK JP",   "Noto Sans JP", "IPAPGothic",
                                   "IPAGothic",          "VL PGothic",   "TakaoPGothic",
                                   "Droid Sans Fallback"};
  QStringList families;
  if (!name.empty() && name != "System" && name != "SmallSystem" && name != "Osaka")
    families << QString::fromStdString(name);
  families << f.family() << kCjk;
  f.setFamilies(families);
  if (size > 0) f.setPixelSize(size);
  f.setBold(bold);
  return f;
}

}  // namespace pf
