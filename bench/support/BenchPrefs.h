#pragma once

namespace bench {

// The settings a fresh install starts with, in memory only, without a history of the
// driver's own: the drivers measure the engine, not a user's preferences file.
void UseFirstRunPrefs();

}  // namespace bench
