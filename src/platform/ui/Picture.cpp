#include "platform/ui/Picture.h"

#include "platform/ui/Resources.h"

namespace pf {

Ref<Picture> Picture::Open(const std::string& name) {
  std::string base = name;
  if (auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  for (const std::string& candidate : {name, base + ".png"}) {
    const std::string path = ResourcePath(candidate);
    if (path.empty()) continue;
    QPixmap pm;
    if (pm.load(QString::fromStdString(path))) return New<Picture>(pm);
  }
  return nullptr;
}

}  // namespace pf
