#include "platform/ui/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pf {

std::string ResourcePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  QStringList dirs;
  if (qEnvironmentVariableIsSet("QUORVIN_RESOURCES"))
    dirs << qEnvironmentVariable("QUORVIN_RESOURCES");
  const QString app = QCoreApplication::applicationDirPath();
  dirs << app + "/resources" << app + "/../resources" << app + "/../share/quorvin/resources";
#ifdef QUORVIN_RESOURCE_DIR
  dirs << QStringLiteral(QUORVIN_RESOURCE_DIR);
#endif
  for (const QString& d : dirs) {
    QFileInfo f(QDir(d), QString::fromStdString(name));
    if (f.isFile()) return f.absoluteFilePath().toStdString();
  }
  return {};
}

}  // namespace pf
