// The OK button "設 定": stores every page into the settings record, writes the list files
// and the settings file, and closes the window. A file that cannot be written is reported
// and the window stays open (the local API server keeps listening either way).

#include <cmath>
#include <limits>

#include "app/App.h"
#include "app/ClipboardTimer.h"
#include "app/myglobal.h"
#include "http/CustomHeader.h"
#include "links/FilterModule.h"
#include "platform/core/MsgBox.h"
#include "platform/io/StandardFolder.h"
#include "platform/text/Numbers.h"
#include "prefs/AuthorizationList.h"
#include "prefs/LineText.h"
#include "prefs/Pref.h"
#include "prefs/PrefFile.h"
#include "prefs/PrefWrite.h"
#include "prefswindow/Kankyou.h"
#include "prefswindow/ListFile.h"
#include "scripts/ScriptLoader.h"

namespace {

// The settings record keeps a check box as exactly 1 or 0; code elsewhere compares with 1, as
// ScriptClass does with Debug.
int32_t Flag(const pf::CheckBox& box) {
  return box.Value() ? 1 : 0;
}

// Seconds typed as text to milliseconds, rounded (2.5 stays 2500 after a round trip) and held
// inside the Int32 range.
int32_t Milliseconds(const std::string& text) {
  // Rounding comes before the cast, which would cut off the fraction: 0.0006 seconds is 0.6 and
  // becomes 1, not 0.
  const double ms = std::round(pf::Val(text) * 1000.0);
  // NaN is unequal to itself. It would slip past both range tests below, and casting it to an
  // integer is undefined.
  if (!(ms == ms)) return 0;  // NaN
  // A cast of a value outside Int32 is undefined too, so 3000000 seconds, that is 3000000000 ms,
  // is held at 2147483647.
  if (ms >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (ms <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(ms);
}

}  // namespace

// Fills the shared record first, then writes the list files, refreshes what depends on the
// settings and saves the record. The record in memory keeps the new values even when a file fails,
// and Close is reached only when nothing did.
void Kankyou::PushButton1_Action(pf::PushButton&) {
  prefa& pref = myglobal::Pref;
  StoreScriptPage(pref);  // first: the referer mode "Script" stores its text
  StoreDownloadPage(pref);
  StoreLinkPages(pref);
  StoreSpecialPage(pref);
  StoreSystemPage(pref);
  pref.ClickableURL = Flag(*CheckBox31);

  // A failed list file does not stop the others: each write is tried and the failed names are
  // gathered for one message.
  std::vector<std::string> failed;
  if (!MP_DLfolderWrite()) failed.push_back(std::string(kDownloadFolderListName));
  if (!MP_ProxyWrite()) failed.push_back(std::string(kProxyListName));
  if (!MP_RefererWrite()) failed.push_back(std::string(kRefererListName));
  if (!MP_AuthorizationListWrite())
    failed.push_back(std::string(prefs::kAuthorizationListFileName));
  if (!MP_ScriptURLTranslationPrefWrite())
    failed.push_back(std::string(ScriptOptionFile::kFileName));

  // Needs ClipboardURL as StoreLinkPages has just stored it: 1 gives mode 2, anything else mode 0.
  if (myglobal::g_ClipboardTimer)
    myglobal::g_ClipboardTimer->SetMode(pref.ClipboardURL == 1 ? 2 : 0);
  FilterModule::MG_FilterSet();
  myglobal::MG_CustomHeaderSet();
  ScriptLoader::ReloadURLTranslation();
  // A running App does the saving itself; without one the record is written directly here, and a
  // failure joins the list.
  if (App* app = App::Get()) {
    if (!app->MP_AppClose(false)) return;  // App has told the user; the window stays open
  } else if (prefs::MP_AppClose(true, pref) == prefs::PrefWriteResult::Failed) {
    failed.push_back(std::string(prefs::kPrefFileName));
  }
  if (!failed.empty()) {
    std::string names;
    for (const std::string& n : failed) names += (names.empty() ? "" : ", ") + n;
    pf::MsgBox("設定を保存できませんでした: " + names);
    return;
  }
  Close();
}

void Kankyou::StoreDownloadPage(prefa& pref) {
  pref.AutoDL = Flag(*CheckBox23);
  pref.DLendWindowClose = Flag(*CheckBox59);
  pref.HTTP11Connection = Flag(*CheckBox60);
  pref.ZeroResume = Flag(*CheckBox61);
  pref.bunkatuDL = Flag(*CheckBox46);
  pref.GuessFileName = Flag(*CheckBox58);
  pref.KakuchoshiSuisoku = Flag(*CheckBox67);
  pref.KakuchoshiHogo = Flag(*CheckBox79);
  pref.ModifiedDate = Flag(*CheckBox76);
  pref.CompleteSound = Flag(*CheckBox29);
  pref.CompleteFolderOpen = Flag(*CheckBox30);
  pref.FileComment = Flag(*CheckBox39);
  pref.AppLaunch = Flag(*CheckBox68);
  pref.LimitSpeedCheck = Flag(*CheckBox5);
  pref.RedirectCheck = Flag(*CheckBox42);
  pref.cURLengine = Flag(*CheckBox45);
  pref.DLFolderCheck = RadioButton3->Value() ? 0 : 1;
  pref.DLFolder = p_DLFolder;
  pref.DLFolderListNo = PopupMenu3->ListIndex();
  // Check box and chooser share one number: 0 is off, and row 0 is stored as 1, row 2 as 3.
  // Whoever reads it back has to subtract 1.
  pref.DirectoryDownload = CheckBox7->Value() ? PopupMenu8->ListIndex() + 1 : 0;
  pref.SameFileName = PopupMenu16->ListIndex();
  pref.AppLaunchPath = p_AppLaunchPath;
  pref.DownloadInterval =
      allEditfield16->Text().empty() ? 0 : prefs::LeadingInt32(allEditfield16->Text());
  pref.Retry = prefs::LeadingInt32(allEditfield14->Text());
  // Only an empty field takes the 5000 ms default; a typed 0 stays 0 and 2.5 becomes 2500.
  pref.ReTryTimerTicks =
      allEditfield15->Text().empty() ? 5000 : Milliseconds(allEditfield15->Text());
  pref.TimeOut = prefs::LeadingInt32(allEditfield5->Text());
  pref.LimitSpeed = allEditfield13->Text();
  pref.DownloadSize = pf::Val(EditField2->Text());
  pref.DownloadBufferSize = pf::Val(allEditfield8->Text());
}

void Kankyou::StoreLinkPages(prefa& pref) {
  pref.QuickURLFilter = Flag(*CheckBox74);
  pref.HrefCheck = Flag(*CheckBox71);
  pref.SrcCheck = Flag(*CheckBox72);
  pref.ClipboardURL = Flag(*CheckBox6);
  // Unticked is 2 here, not 0 as with the flags above.
  pref.SameHostCheck = CheckBox73->Value() ? 1 : 2;
  pref.QuickURLFilterNo = PopupMenu24->ListIndex();
  pref.ClipboardFilterIndex = PopupMenu23->ListIndex();

  pref.AuthorizationCheck = Flag(*CheckBox40);
  pref.AuthorizationOption = PopupMenu2->ListIndex();
  // The single ID, password and name are emptied on each OK; MP_AuthorizationListWrite writes the
  // list separately.
  pref.AuthorizationID.clear();
  pref.AuthorizationPass.clear();
  pref.AuthorizationName.clear();
}

void Kankyou::StoreSpecialPage(prefa& pref) {
  pref.ProxyCheck = Flag(*CheckBox27);
  pref.Proxy = PopupMenu4->Text();
  pref.ProxyListNo = PopupMenu4->ListIndex();
  // Inverted: 0 means the referer is used, unlike ProxyCheck, where 1 does.
  pref.RefererCheck = CheckBox28->Value() ? 0 : 1;
  pref.RefererListNo = PopupMenu5->ListIndex();
  // RefererSelect and Referer are set together, so the number and the text agree. With no button
  // ticked both keep their earlier values.
  if (RadioButton5->Value()) {
    pref.RefererSelect = 0;
    pref.Referer = "Server";
  } else if (RadioButton6->Value()) {
    pref.RefererSelect = 1;
    pref.Referer = "index.html";
  } else if (RadioButton7->Value()) {
    pref.RefererSelect = 2;
    pref.Referer = PopupMenu5->Text();
  } else if (RadioButton12->Value()) {
    pref.RefererSelect = 3;
    pref.Referer = pref.ScriptSelReferer;
  }
  pref.UserAgentCheck = Flag(*CheckBox41);
  // An emptied field leaves the stored agent as it was.
  if (!allEditfield7->Text().empty()) pref.UserAgent = allEditfield7->Text();
  pref.CustomHeaderCheck = Flag(*CheckBox57);
  pref.CustomHeaderSelect = PopupMenu18->ListIndex();
}

void Kankyou::StoreSystemPage(prefa& pref) {
  pref.Kidou_SpeedDownloadWindow = Flag(*CheckBox8);
  pref.kidou_DropWindow = Flag(*CheckBox16);
  pref.DropNewOpenWindow = Flag(*CheckBox32);
  pref.DownloadByBrowser = Flag(*CheckBox80);
  pref.SDLwindowListSave = Flag(*CheckBox47);
  pref.WindowListPanelOpen = Flag(*CheckBox75);
  pref.WindowCookieClear = Flag(*CheckBox77);
  pref.ErrorLogCheck = Flag(*CheckBox48);
  pref.Log_kiroku = Flag(*CheckBox49);
  pref.Log_hozon = Flag(*CheckBox50);
  pref.Renbantenkai = Flag(*CheckBox55);
  // Inverted like RefererCheck: a ticked box is stored as 0.
  pref.RenbanAddZero = CheckBox17->Value() ? 0 : 1;
  pref.DefaultBrowser = PopupMenu9->ListIndex();
  pref.URLEncodeCheck = PopupMenu25->ListIndex();
  // With no folder chosen the user's Documents folder is stored.
  pref.DownloadRirekiFolder =
      !p_LogFolder.empty() ? p_LogFolder : pf::StandardFolder::Documents().NativePath();
}

// The choosers are saved by their text, not by row, so a changed order of scripts does not change
// the choice.
void Kankyou::StoreScriptPage(prefa& pref) {
  pref.ScriptDLtourokuCheck = Flag(*CheckBox33);
  pref.ScriptSelDLtouroku = PopupMenu10->Text();
  pref.ScriptSelDLFolder = PopupMenu11->Text();
  pref.ScriptSelReferer = PopupMenu13->Text();
  pref.URLTranslation = Flag(*CheckBox65);
  pref.URLTranslationTiming = Flag(*CheckBox66);
  pref.Debug = Flag(*CheckBox78);
}
