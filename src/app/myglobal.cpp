/*
 * Holds the application-wide state, keeps the registry of download windows and routes URL text to
 * one of them. A window's index is its place in g_DownloaderS, so closing empties the element and
 * never erases it, which would shift the indexes of later windows.
 */
#include "app/myglobal.h"

#include "app/App.h"
#include "app/DownloadWindowBase.h"
#include "app/SavedListNumbers.h"
#include "app/WindowOpeners.h"

namespace myglobal {

std::string CL;
std::string g_ErrorLog;
std::string g_SaveClipboardURLhash;
double g_GMTseconds = 0;
bool g_OScheck = false;
bool g_LogwindowCheck = false;
int32_t g_SDLwindowCount = 0;
bool g_FirstOpenCheckS = false;
std::array<bool, 2> g_DropWindowCheck{false, false};
pf::Ref<DownloadWindowBase> g_ActiveDWindowS;
pf::Ref<QuorviServerSocket> g_QuorviApiSocket;
pf::Ref<ClipboardTimer> g_ClipboardTimer;
// One nil element from the start, so the first window registered gets index 1.
std::vector<pf::Ref<DownloadWindowBase>> g_DownloaderS(1);

int32_t MG_DownloadWindowToroku(const pf::Ref<DownloadWindowBase>& window) {
  if (!window) return -1;
  g_DownloaderS.push_back(window);
  return static_cast<int32_t>(g_DownloaderS.size() - 1);
}

void MG_DownloadWindowS_Nil(const DownloadWindowBase* window) {
  if (!window) return;
  for (auto& entry : g_DownloaderS)
    if (entry.get() == window) entry.Reset();
}

// The pointer is not compared with the element: the index alone decides what is cleared.
void MG_DownloadWindowSakujo(const DownloadWindowBase* window, int32_t index) {
  if (!window) return;
  // The index comes from the window itself; one that was never handed out changes nothing.
  if (index < 0 || static_cast<size_t>(index) >= g_DownloaderS.size()) return;
  g_DownloaderS[static_cast<size_t>(index)].Reset();
}

pf::Ref<DownloadWindowBase> MG_NewestDownloadWindow() {
  // From the back, past the nil elements of closed windows.
  for (auto it = g_DownloaderS.rbegin(); it != g_DownloaderS.rend(); ++it)
    if (*it) return *it;
  return nullptr;
}

void MG_DownloadWindowItemToroku(const std::string& text, const std::string& referer) {
  // Held while it runs: the window may close itself inside.
  pf::Ref<DownloadWindowBase> target = MG_NewestDownloadWindow();
  // An open window is handed even an empty text; the test for empty guards only the way to a new
  // window.
  if (target) {
    target->MP_ReadDownloadList(text, referer, false);
    return;
  }
  if (text.empty()) return;
  // The application may keep the text; without an App, or when it answers false, a window opens
  // now.
  if (App* app = App::Get(); app && app->MP_KeepForFirstWindow(text, referer)) return;
  MG_OpenSingleDownloadWindow(text, referer);
}

void MG_ResetModuleState() {
  CL.clear();
  g_ErrorLog.clear();
  g_SaveClipboardURLhash.clear();
  g_GMTseconds = 0;
  g_OScheck = false;
  g_LogwindowCheck = false;
  g_SDLwindowCount = 0;
  SavedListNumbers::Shared().Reset();
  g_FirstOpenCheckS = false;
  g_DropWindowCheck = {false, false};
  g_ActiveDWindowS.Reset();
  g_QuorviApiSocket.Reset();
  g_ClipboardTimer.Reset();
  // Back to one nil element, not to an empty vector, so that indexes start at 1 again.
  g_DownloaderS.assign(1, nullptr);
}

}  // namespace myglobal
