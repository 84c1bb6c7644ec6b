#pragma once

#include "prefs/Pref.h"

namespace prefs {

enum class PrefWriteResult {
  Written,
  NotOpened,  // start-up had not set App.p_OpenCheck: the file is left as it is
  Locked,     // the preference folder is locked: nothing is written, nothing is shown
  Failed,     // the folder or the file could not be written; the old file is intact
};

// The file-writing part of App.MP_AppClose: replaces Quorvin_40.pref in the preference
// folder with the record, atomically and owner-only. It does not touch the local API
// server: App.Event_Close stops the server itself before calling this, and the
// preferences window's OK calls this alone, so the server keeps running. On Failed, `error`
// receives the errno value of the step that failed.
PrefWriteResult MP_AppClose(bool openCheck, const prefa& pref = myglobal::Pref,
                            int* error = nullptr);

}  // namespace prefs
