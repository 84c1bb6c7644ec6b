#pragma once

#include "prefs/prefa.h"

namespace myglobal {

// The application's settings record, read and written in place on the event loop. Start-up
// gives it its creation values (`Pref = prefa{}`) before anything reads it.
extern prefa Pref;

}  // namespace myglobal
