/*
 * Finds a bundled sound's path and hands it to an external player, falling back to a beep.
 */
#include "platform/ui/Sound.h"

#include <QStandardPaths>

#include "platform/ui/Desktop.h"
#include "platform/ui/Resources.h"

namespace pf {

Ref<Sound> Sound::Open(const std::string& name) {
  const std::string path = ResourcePath(name);
  if (path.empty()) return nullptr;
  return New<Sound>(path);
}

bool Sound::Play() const {
  for (const char* player : {"paplay", "pw-play", "aplay"}) {
    const QString exe = QStandardPaths::findExecutable(player);
    if (exe.isEmpty()) continue;
    std::vector<std::string> args;
    if (std::string(player) == "aplay") args.push_back("-q");
    args.push_back(path_);
    // A player that is installed but fails to launch does not end the search: the next name is
    // tried.
    if (Launch(exe.toStdString(), args)) return true;
  }
  Beep();
  return false;
}

}  // namespace pf
