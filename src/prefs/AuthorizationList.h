#pragma once

#include <string_view>

#include "prefs/Pref.h"

namespace prefs {

// The file of AuthorizationEntry lines (URL prefix, TAB, ID, TAB, password) in the
// preference folder. Passwords are in the clear, so the file is owner-only; never log it.
inline constexpr std::string_view kAuthorizationListFileName = "AuthorizationList";

// App.MP_AuthorizationListRead: appends the file's non-empty lines, unchanged and in file
// order, to pref.AuthorizationList. Creates the preference folder, never the file; no lock
// test. Lines may end in CR, LF or CR LF.
void MP_AuthorizationListRead(prefa& pref = myglobal::Pref);

// App.MP_AuthorizationListWrite: replaces the file with one line per entry (an empty list
// gives an empty file). CR and LF are dropped from an entry so it stays one line. No lock
// test. False when the file could not be written; the old file is then intact.
bool MP_AuthorizationListWrite(const prefa& pref = myglobal::Pref);

}  // namespace prefs
