#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The one settings record of the application (its instance is myglobal::Pref). Flags are
// Int32 1/0 and readers test for 1 unless noted. Members start at their creation values;
// the first-run values and the stored subset live with the loader and the file format.
struct prefa {
  // Transfer.
  int32_t TimeOut = 0;
  int32_t Retry = 0;
  int32_t ReTryTimerTicks = 0;      // milliseconds
  double DownloadBufferSize = 0.0;  // kilobytes
  double DownloadSize = 0.0;        // bytes; files this small or smaller are skipped
  int32_t SameFileName = 0;
  int32_t RedirectCheck = 0;
  int32_t HTTP11Connection = 0;
  int32_t ZeroResume = 0;
  int32_t GuessFileName = 0;
  int32_t KakuchoshiSuisoku = 0;
  int32_t KakuchoshiHogo = 0;
  int32_t ModifiedDate = 0;
  int32_t FileComment = 0;
  int32_t bunkatuDL = 0;
  int32_t BunkatsuMaeCheck = 0;
  int32_t cURLengine = 0;
  int32_t LimitSpeedCheck = 0;
  std::string LimitSpeed;
  int32_t DownloadInterval = 0;
  int32_t AutoDL = 0;
  int32_t WindowCookieClear = 0;
  int32_t MaxDownload = 0;
  int32_t ExTimeOut = 0;
  int32_t ExRetry = 0;
  int32_t ListEndRetry = 0;
  int32_t DownloadwindowMkeika = 0;
  int32_t OneItemCompleteDelete = 0;
  int32_t DLendDelete = 0;

  // End of a queue.
  int32_t CompleteSound = 0;
  int32_t CompleteFolderOpen = 0;
  int32_t DLendWindowClose = 0;
  int32_t AppLaunch = 0;
  std::string AppLaunchPath;

  // Folders and files.
  std::string DLFolder;
  int32_t DLFolderCheck = 0;
  int32_t DLFolderListNo = 0;
  int32_t DirectoryDownload = 0;
  std::string DownloadRirekiFolder;
  std::string URLsave;
  int32_t URLListSave = 0;

  // Request headers: proxy, user agent, referer, custom headers.
  int32_t ProxyCheck = 0;
  std::string Proxy;
  int32_t ProxyListNo = 0;
  int32_t ProxyPort = 0;
  int32_t UserAgentCheck = 0;
  std::string UserAgent;
  int32_t RefererCheck = 0;  // 0 = send a referer (inverted flag)
  std::string Referer;
  int32_t RefererSelect = 0;
  int32_t RefererListNo = 0;
  int32_t RefererSet = 0;
  int32_t CustomHeaderCheck = 0;
  int32_t CustomHeaderSelect = -1;  // -1 = no header set
  std::array<std::string, 8> CustomHeader{};
  std::array<int32_t, 8> CustomHeaderUse{};

  // Authorization.
  int32_t AuthorizationCheck = 0;
  int32_t AuthorizationOption = 0;
  std::string AuthorizationID;
  std::string AuthorizationPass;
  std::string AuthorizationName;
  std::vector<std::string> AuthorizationList;  // AuthorizationEntry rows, own file

  // URL intake.
  int32_t ClipboardURL = 0;
  int32_t ClipboardFilterIndex = 0;
  std::string ClipboardURLFilter;
  int32_t DLlistAddWindow = 0;  // 0 and 1 register clipboard URLs
  int32_t DropNewOpenWindow = 0;
  int32_t DownloadByBrowser = 0;
  int32_t DefaultBrowser = 0;
  int32_t URLEncodeCheck = 0;
  int32_t Renbantenkai = 0;
  int32_t RenbanAddZero = 0;  // 0 = leading zeros (inverted flag)
  int32_t AutoAddDLlist = 0;
  int32_t KidouLink = 0;

  // Link extraction.
  int32_t HrefCheck = 0;
  int32_t SrcCheck = 0;
  int32_t SameHostCheck = 0;    // 1 = own host only; 2 (or 0) = all hosts
  int32_t TokushuURLCheck = 0;  // 0 = keep javascript links, else drop
  int32_t Chofuku = 0;
  int32_t QuickURLFilter = 0;
  int32_t QuickURLFilterNo = 0;
  int32_t HTTPlink = 0;
  int32_t HTTPSLink = 0;
  int32_t FTPlink = 0;
  int32_t mailtoLink = 0;
  int32_t ClickableURL = 0;
  int32_t FilterListNo = 0;
  std::array<int32_t, 2> Filter_TextCheck{};
  std::array<std::string, 2> Filter_Text{};
  int32_t Filter_Text_Link = 0;
  std::array<int32_t, 2> FilterLink{};
  std::array<int32_t, 2> FilterPickUp{};

  // User scripts.
  int32_t URLTranslation = 0;
  int32_t URLTranslationTiming = 0;
  int32_t Debug = 0;
  bool DebugHTTPLog = false;
  // One row per script: file name, then its ten parts.
  std::vector<std::vector<std::string>> ScriptURLTranslation;
  std::vector<std::string> ScriptReferer;
  std::string ScriptSelReferer;
  std::vector<std::string> ScriptDLFolder;
  std::string ScriptSelDLFolder;
  std::vector<std::string> ScriptDLtouroku;
  std::string ScriptSelDLtouroku;
  int32_t ScriptDLtourokuCheck = 0;
  int32_t ScriptReloadCheck = 0;
  std::string ScriptSelReload;
  int32_t ScriptExtractorCheck = 0;
  std::string ScriptSelExtractor;
  int32_t ScriptMainExtractorCheck = 0;
  std::string ScriptSelMainExtractor;

  // Logs.
  int32_t ErrorLogCheck = 0;
  int32_t Log_kiroku = 0;
  int32_t Log_hozon = 0;
  int32_t MDErrorLogPrint = 0;

  // Start-up and window state.
  int32_t Kidou_SpeedDownloadWindow = 0;
  int32_t kidou_DropWindow = 0;
  int32_t SDLwindowListSave = 0;
  int32_t WindowListPanelOpen = 0;
  int32_t DropWindowCheck = 0;
  int32_t DropWindowForm = 0;
  int32_t MDLwindowListSave = 0;
  int32_t Kidou_MainWindow = 0;
  int32_t Kidou_DownloadWindow = 0;
  int32_t Windowhihyouji = 0;

  // Window geometry.
  int32_t DownloadWindowTop = 0;
  int32_t DownloadWindowLeft = 0;
  int32_t DownloadWindowWidth = 0;
  int32_t DownloadWindowHeight = 0;
  int32_t DropWindowTop = 0;
  int32_t DropWindowLeft = 0;
  int32_t DropWindowWidth = 0;
  int32_t DropWindowHeight = 0;
  int32_t ScrapWindowTop = 0;
  int32_t ScrapWindowLeft = 0;
  int32_t ScrapWindowWidth = 0;
  int32_t ScrapWindowHeight = 0;
  int32_t LogwindowTop = 0;
  int32_t LogwindowLeft = 0;
  int32_t LogwindowWidth = 0;
  int32_t LogwindowHeight = 0;
  int32_t ScriptWindowTop = 0;
  int32_t ScriptWindowLeft = 0;
  int32_t ScriptWindowWidth = 0;
  int32_t ScriptWindowHeight = 0;

  // Declared, never used.
  int32_t MainWindowTop = 0;
  int32_t MainWindowLeft = 0;
  int32_t MainWindowWidth = 0;
  int32_t MainWindowHeight = 0;
  int32_t MELPwindowTop = 0;
  int32_t MELPwindowLeft = 0;
  int32_t MELPwindowWidth = 0;
  int32_t MELPwindowHeight = 0;
  int32_t DownloadWindowMTop = 0;
  int32_t DownloadWindowMLeft = 0;
  int32_t DownloadWindowMWidth = 0;
  int32_t DownloadWindowMHeight = 0;
  int32_t MELPFilterIndex = 0;
  int32_t MELPDLtoroku = 0;
  int32_t Tuika = 0;
  int32_t LinkChosa = 0;
  int32_t Kaisou = 0;
  int32_t Filter = 0;
  int32_t YouTubeFileName = 0;
  std::array<int32_t, 24> FilterNO{};
  std::array<std::string, 12> Kakucho{};
  std::vector<std::string> ScriptReload;
  std::vector<std::string> ScriptExtractor;
  std::vector<std::string> ScriptMainExtractor;
};
