/*
 * Raises SIGSTOP at a named point; the name is read once, so later environment changes have no
 * effect.
 */
#include "platform/core/PausePoint.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace pf {

void PausePoint(std::string_view name) {
  static const std::string wanted = [] {
    const char* value = std::getenv("QUORVIN_PAUSE_AT");
    return std::string(value ? value : "");
  }();
  if (!wanted.empty() && name == wanted) std::raise(SIGSTOP);
}

}  // namespace pf
