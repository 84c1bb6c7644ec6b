#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "prefs/Pref.h"

namespace prefs {

// What start-up must show, in this order, after the loader returned.
enum class PrefMessage {
  StartupError,     // S_ErrorText.Error_Startup: the preference folder is locked
  NewSettingsFile,  // kNewSettingsFileText: the file is for a newer program
};
inline constexpr std::string_view kNewSettingsFileText = "新規に設定ファイルを作成します";

struct PrefReadResult {
  // A valid file was read into the record. The application then opens the start-up windows
  // the record asks for (saved window lists, else App.Downloader, then the drop window).
  // When false the record holds the first-run values and DLFolder exists: the application
  // shows the about window and starts the 2000 ms StartupTimer.
  bool loaded = false;
  std::vector<PrefMessage> messages;
  // The folder is locked: after the messages, ask the application to quit (exit code 0).
  // Start-up goes on to its end all the same.
  bool quitRequested = false;
};

// The loader of App.MP_PrefRead: finds (and creates) the preference folder, tests its lock,
// reads Quorvin_40.pref when it passes the version rules, sets BunkatsuMaeCheck and, on a
// first run, the first-run values and the default download folder. It opens no window and
// shows nothing; the caller does that, and calls myglobal::MG_CustomHeaderSet before the
// about window. `osCheck` is myglobal.g_OScheck (false: DefaultBrowser becomes 1).
// Throws std::system_error when an existing file cannot be read whole (a read error, a short
// read, anything but a regular file, more than kMaxSettingsFileBytes) or the download folder
// cannot be made; the record is then incomplete and must not be saved.
PrefReadResult MP_PrefRead(bool osCheck, prefa& pref = myglobal::Pref);

// 138 short lines; anything near this is no settings file of ours.
inline constexpr int64_t kMaxSettingsFileBytes = 1 << 20;

// The first-run values over a record (every other property keeps its value).
void SetFirstRunValues(prefa& pref, bool osCheck);

// Documents/Quorvin/Quorvin Downloads, both folders created when missing; its absolute
// path (with the trailing "/" of a folder), or throws std::system_error.
std::string DefaultDownloadFolder();

}  // namespace prefs
