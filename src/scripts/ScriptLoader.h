#pragma once

#include <string_view>
#include <vector>

#include "prefs/prefa.h"
#include "scripts/ScriptOptionFile.h"

// Reading the user scripts of the script folder into the settings record. These are the
// application's script loaders; App reaches them through Install(), which makes them its
// start-up step App.MP_ScriptRead.
//
// A file that cannot be read is passed over, so one bad file never hides the others.
namespace ScriptLoader {

// Start-up: the registration, download-folder and referer scripts, then the stored options
// into `options`, then the URL-translation scripts with those options.
void MP_ScriptRead(ScriptOptionFile::Options& options, prefa& pref);

// One kind each: appends the text of every ".usc" file of the kind's sub-folder, in listing
// order, byte-order mark removed, to its array. The folders are made when missing.
void MP_ScriptReadDLtouroku(prefa& pref);
void MP_ScriptReadDLFolder(prefa& pref);
void MP_ScriptReadReferer(prefa& pref);

// Replaces `options` with the stored option values (ScriptOptionFile::ReadInto). A missing
// or unreadable file gives no options.
void MP_ScriptURLTranslationPrefRead(ScriptOptionFile::Options& options);

// Rebuilds pref.ScriptURLTranslation: one row per ".usc" file of "URLTranslation", column 0
// its name and columns 1 to 10 its stages with the option markers applied. A file with more
// than ten stages keeps the first ten; it and an unreadable file are logged
// ("System Error - Script読込エラー<URLTranslation>") and loading goes on.
void MP_ScriptReadURLTranslation(const ScriptOptionFile::Options& options, prefa& pref);

// After a window has saved the option file: the running App re-reads it into its own
// dictionary and reloads its URL-translation scripts with it. Nothing without an App.
void ReloadURLTranslation();

// The log line of a failed URL-translation load.
inline constexpr std::string_view kURLTranslationLoadError =
    "System Error - Script\xE8\xAA\xAD\xE8\xBE\xBC\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC"
    "<URLTranslation>";

// Makes MP_ScriptRead App's start-up script step (with App.p_URLTranslationOption and
// myglobal::Pref), and the loaded download-folder scripts the folder layouts' script mode.
void Install();

}  // namespace ScriptLoader
