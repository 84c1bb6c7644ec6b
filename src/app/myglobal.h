#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "prefs/Pref.h"  // myglobal::Pref

class ClipboardTimer;
class DownloadWindowBase;
class QuorviServerSocket;

// Application-wide state shared by the windows, the intake channels and the writers. Every
// global starts at the value it has before start-up; App.Event_Open gives the working
// values. They are touched on the event loop (and by cooperative threads on it) only.
namespace myglobal {

// The line separator of every list, log and protocol text: CR once start-up has run.
extern std::string CL;

extern std::string g_ErrorLog;              // every error-log line of this run
extern std::string g_SaveClipboardURLhash;  // MD5 of the last clipboard text taken
extern double g_GMTseconds;                 // local offset from GMT, seconds
extern bool g_OScheck;                      // the system passed the version check
extern bool g_LogwindowCheck;               // the log window is open
extern int32_t g_SDLwindowCount;            // download windows opened in this run
// The first download window opener that uses it has run (it marked that window's first set-up).
extern bool g_FirstOpenCheckS;

// Element 0: the drop window is open. Element 1 is kept for the file's layout only.
extern std::array<bool, 2> g_DropWindowCheck;

extern pf::Ref<DownloadWindowBase>
    g_ActiveDWindowS;  // the last download window opened or activated
extern pf::Ref<QuorviServerSocket> g_QuorviApiSocket;
extern pf::Ref<ClipboardTimer> g_ClipboardTimer;

// The download window registry. Element 0 is always nil; a window is appended when it opens
// and its element becomes nil when it closes, so indexes stay valid and are never reused.
extern std::vector<pf::Ref<DownloadWindowBase>> g_DownloaderS;

// Registers `window` and returns its index; -1 (and no change) for nil.
int32_t MG_DownloadWindowToroku(const pf::Ref<DownloadWindowBase>& window);
// Clears every element that refers to `window`.
void MG_DownloadWindowS_Nil(const DownloadWindowBase* window);
// Clears element `index` when `window` is not nil; an index outside the registry is ignored.
void MG_DownloadWindowSakujo(const DownloadWindowBase* window, int32_t index);
// The open download window with the highest index (the newest), nil when none is open.
pf::Ref<DownloadWindowBase> MG_NewestDownloadWindow();
// Hands a URLBatchText to the newest open download window. With none open, a non-empty text
// waits for the first window while the first-run dialog is unanswered, else a download window
// is opened for it.
void MG_DownloadWindowItemToroku(const std::string& text, const std::string& referer);

// Puts every global back to its value before start-up (tests, and the end of a run).
void MG_ResetModuleState();

}  // namespace myglobal
