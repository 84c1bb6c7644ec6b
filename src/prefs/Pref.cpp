#include "prefs/Pref.h"

namespace myglobal {

prefa Pref;

}  // namespace myglobal
