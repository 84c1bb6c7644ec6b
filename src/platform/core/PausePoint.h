#pragma once

#include <string_view>

namespace pf {

// Stops the whole process (SIGSTOP) when the environment variable QUORVIN_PAUSE_AT names this
// point, so that a crash test can kill it at a known moment; does nothing otherwise. Costs one
// comparison once the variable has been read.
void PausePoint(std::string_view name);

}  // namespace pf
