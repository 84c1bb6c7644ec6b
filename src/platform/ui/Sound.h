#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace pf {

// A sound file played by the first player program found (paplay, pw-play, aplay); without
// one, a beep.
class Sound {
 public:
  explicit Sound(std::string path) : path_(std::move(path)) {}
  // nil when the bundled resource `name` ("endbeep.wav") does not exist.
  static Ref<Sound> Open(const std::string& name);

  const std::string& Path() const { return path_; }
  // False when no player could be started (a beep stood in).
  bool Play() const;

 private:
  std::string path_;
};

}  // namespace pf
