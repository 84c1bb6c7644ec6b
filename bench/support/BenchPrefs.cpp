/*
 * Refills the global settings record with first-run values, then clears Log_kiroku last so it
 * stays 0.
 */
#include "support/BenchPrefs.h"

#include "app/myglobal.h"
#include "prefs/PrefRead.h"

namespace bench {

void UseFirstRunPrefs() {
  myglobal::CL = "\r";
  myglobal::Pref = prefa{};
  prefs::SetFirstRunValues(myglobal::Pref, true);
  myglobal::Pref.Log_kiroku = 0;
}

}  // namespace bench
