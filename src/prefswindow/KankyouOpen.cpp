// Loading: the window's Open handler fills every page from the settings record and the
// list files. It sets values only; the dependent controls follow through the handlers that
// the values raise.

#include <cctype>

#include "platform/io/FolderItem.h"
#include "platform/io/StandardFolder.h"
#include "platform/text/Numbers.h"
#include "prefs/Pref.h"
#include "prefswindow/FilterSetRecord.h"
#include "prefswindow/Kankyou.h"
#include "prefswindow/ListFile.h"
#include "scripts/ScriptHeader.h"

namespace {

// The row of `popup` to choose for a stored text: the last row equal to it, letter case
// ignored; -1 when none is.
int LastRowNamed(const pf::PopupMenu& popup, const std::string& text) {
  // The scan does not stop at a match, so a later equal row replaces an earlier one: for the rows
  // "Abc", "x", "ABC" and the text "abc" the result is 2. The size test keeps text[i] in range,
  // and the casts are needed because tolower is undefined for negative char values.
  int found = -1;
  for (int k = 0; k < popup.ListCount(); ++k) {
    const std::string row = popup.List(k);
    if (row.size() != text.size()) continue;
    bool same = true;
    for (size_t i = 0; i < row.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(row[i])) ==
             std::tolower(static_cast<unsigned char>(text[i]));
    if (same) found = k;
  }
  return found;
}

// A stored row index that is not a row of the popup leaves it without a chosen row.
void ChooseRow(pf::PopupMenu& popup, int32_t index) {
  // With 3 rows, the indices 0 to 2 are taken as they are, while 3 or -5 gives no choice.
  popup.SetListIndex(index >= 0 && index < popup.ListCount() ? index : -1);
}

}  // namespace

// The order matters, because a stored index can only be applied once its popup has rows.
// MP_ScriptRead fills PopupMenu8 and MP_DLfolderRead fills PopupMenu3 before LoadDownloadPage
// chooses from them, and MP_FilterPopupMenu runs before LoadLinkPages.
void Kankyou::Event_Open() {
  const prefa& pref = myglobal::Pref;
  MP_ScriptRead();
  MP_DLfolderRead();
  LoadDownloadPage(pref);
  p_FilterSet = ListFile::Read(FilterSetRecord::kFileName);
  MP_FilterPopupMenu();
  PopupMenu17->SetListIndex(p_FilterSet.empty() ? -1 : 0);
  LoadLinkPages(pref);
  LoadSpecialPage(pref);
  LoadSystemPage(pref);
  // The option table is emptied and the record of edits renewed before the stored options are read
  // in, so nothing from an earlier opening counts as a change made in this one.
  p_URLTranslationOption.Clear();
  p_ScriptOptionEdits = ScriptOptionFile::Edits();
  MP_ScriptURLTranslationPrefRead();
  // A tick the box already has at this point survives: the setting can turn it on here but not
  // off.
  CheckBox33->SetValue(pref.ScriptDLtourokuCheck == 1 || CheckBox33->Value());
  CheckBox65->SetValue(pref.URLTranslation == 1);
  CheckBox65_Action(*CheckBox65);  // the five follow also when the box stays unticked
  CheckBox66->SetValue(pref.URLTranslationTiming == 1);
  CheckBox78->SetValue(pref.Debug == 1);
  CheckBox31->SetValue(pref.ClickableURL == 1);
}

// The script choosers of page 7, their list, and the folder scripts as rows of PopupMenu8.
void Kankyou::MP_ScriptRead() {
  // The three choosers share one loop. Chooser holds references into the window and the settings
  // record and copies no lists.
  const prefa& pref = myglobal::Pref;
  struct Chooser {
    pf::PopupMenu& popup;
    const std::vector<std::string>& scripts;
    const std::string& chosen;
  };
  for (const Chooser& c : {Chooser{*PopupMenu10, pref.ScriptDLtouroku, pref.ScriptSelDLtouroku},
                           Chooser{*PopupMenu11, pref.ScriptDLFolder, pref.ScriptSelDLFolder},
                           Chooser{*PopupMenu13, pref.ScriptReferer, pref.ScriptSelReferer}}) {
    c.popup.DeleteAllRows();
    for (const std::string& text : c.scripts) c.popup.AddRow(ScriptHeader::ScriptName(text));
    // The choice is stored as a name, so it survives a change in the order of the scripts. A
    // script that is gone leaves no row chosen.
    c.popup.SetListIndex(LastRowNamed(c.popup, c.chosen));
  }
  // These rows are appended without clearing the popup, so rows it already has stay in front, and
  // a second call would add the scripts again.
  for (const std::string& text : pref.ScriptDLFolder)
    PopupMenu8->AddRow(ScriptHeader::ScriptName(text));
  MP_TranslationList();
}

void Kankyou::MP_DLfolderRead() {
  PopupMenu3->DeleteAllRows();
  for (const std::string& path : ListFile::Read(kDownloadFolderListName)) PopupMenu3->AddRow(path);
}

void Kankyou::LoadDownloadPage(const prefa& pref) {
  CheckBox23->SetValue(pref.AutoDL == 1);
  CheckBox46->SetValue(pref.bunkatuDL == 1);
  // Choosing a row raises PopupMenu3_Change, which sets p_DLFolder and its label for the moment.
  ChooseRow(*PopupMenu3, pref.DLFolderListNo);
  CheckBox29->SetValue(pref.CompleteSound == 1);
  CheckBox30->SetValue(pref.CompleteFolderOpen == 1);
  CheckBox39->SetValue(pref.FileComment == 1);
  CheckBox59->SetValue(pref.DLendWindowClose == 1);
  CheckBox68->SetValue(pref.AppLaunch == 1);
  p_AppLaunchPath = pref.AppLaunchPath;
  if (!p_AppLaunchPath.empty()) {
    pf::FolderItem app(p_AppLaunchPath);
    // The name is shown only for a file that exists. The path is kept either way, so an
    // application that cannot be found now does not lose its setting.
    if (app.Exists()) StaticText23->SetText(app.Name());
  }
  CheckBox60->SetValue(pref.HTTP11Connection == 1);
  CheckBox61->SetValue(pref.ZeroResume == 1);
  allEditfield16->SetText(pf::Str(pref.DownloadInterval));
  allEditfield14->SetText(pf::Str(pref.Retry));
  // Dividing by 1000.0 and not by 1000 keeps the fraction: 1500 is shown as 1.5.
  allEditfield15->SetText(pf::Str(pref.ReTryTimerTicks / 1000.0));
  allEditfield5->SetText(pf::Str(pref.TimeOut));
  CheckBox5->SetValue(pref.LimitSpeedCheck == 1);
  allEditfield13->SetText(pref.LimitSpeed);
  (pref.DLFolderCheck == 0 ? RadioButton3 : RadioButton4)->SetValue(true);
  // After the folder row: the stored folder wins over the row's Change.
  p_DLFolder = pref.DLFolder;
  StaticText4->SetText("場所:" + p_DLFolder);
  // Zero means off and a positive number is the row plus one, so 3 chooses row 2. The new row also
  // raises PopupMenu8_Change, which may move PopupMenu11 away from the script MP_ScriptRead chose.
  if (pref.DirectoryDownload > 0) {
    CheckBox7->SetValue(true);
    ChooseRow(*PopupMenu8, pref.DirectoryDownload - 1);
  }
  ChooseRow(*PopupMenu16, pref.SameFileName);
  CheckBox58->SetValue(pref.GuessFileName == 1);
  CheckBox67->SetValue(pref.KakuchoshiSuisoku == 1);
  CheckBox79->SetValue(pref.KakuchoshiHogo == 1);
  CheckBox76->SetValue(pref.ModifiedDate == 1);
  EditField2->SetText(pf::Format(pref.DownloadSize, "############"));
  CheckBox42->SetValue(pref.RedirectCheck == 1);
  allEditfield8->SetText(pf::Str(pref.DownloadBufferSize));
  CheckBox45->SetValue(pref.cURLengine == 1);
  CheckBox45_Action(*CheckBox45);  // the speed group matches the box from the start
}

void Kankyou::LoadLinkPages(const prefa& pref) {
  CheckBox74->SetValue(pref.QuickURLFilter == 1);
  CheckBox71->SetValue(pref.HrefCheck == 1);
  CheckBox72->SetValue(pref.SrcCheck == 1);
  CheckBox73->SetValue(pref.SameHostCheck == 1);
  CheckBox6->SetValue(pref.ClipboardURL == 1);
  // Needs the popup rows in place. An index left over from a longer list ends as no choice.
  ChooseRow(*PopupMenu24, pref.QuickURLFilterNo);
  ChooseRow(*PopupMenu23, pref.ClipboardFilterIndex);

  CheckBox40->SetValue(pref.AuthorizationCheck == 1);
  ChooseRow(*PopupMenu2, pref.AuthorizationOption);
  allEditfield2->SetText("");
  allEditfield3->SetText("");
  allEditfield4->SetText("");
  MP_AuthorizationListRead();
}

void Kankyou::LoadSpecialPage(const prefa& pref) {
  CheckBox27->SetValue(pref.ProxyCheck == 1);
  MP_ProxyRead();
  ChooseRow(*PopupMenu4, pref.ProxyListNo);
  // The box has the opposite sense of the setting: it is ticked for each value of RefererCheck
  // except 1. CheckBox17 and RenbanAddZero are related in the same way.
  CheckBox28->SetValue(pref.RefererCheck != 1);
  // The array order gives RefererSelect its meaning: 0 server, 1 index.html, 2 the user's own
  // referer, 3 the script's. Reordering it would change what saved settings select.
  pf::RadioButton* modes[] = {RadioButton5.get(), RadioButton6.get(), RadioButton7.get(),
                              RadioButton12.get()};
  // The referers must be loaded and a row chosen before the mode handlers run, because
  // RadioButton7_Action puts the popup's current text into the label.
  MP_RefererRead();
  ChooseRow(*PopupMenu5, pref.RefererListNo);
  // A value outside 0 to 3 would index past the array. It is ignored, and the radio buttons and
  // label keep their state.
  if (pref.RefererSelect >= 0 && pref.RefererSelect < 4) {
    pf::RadioButton& mode = *modes[pref.RefererSelect];
    mode.SetValue(true);
    RadioButton5_Action(*RadioButton5);  // the chosen mode's handler, also when unchanged
    RadioButton6_Action(*RadioButton6);
    RadioButton7_Action(*RadioButton7);
    RadioButton12_Action(*RadioButton12);
  }
  CheckBox41->SetValue(pref.UserAgentCheck == 1);
  allEditfield7->SetText(pref.UserAgent);
  CheckBox57->SetValue(pref.CustomHeaderCheck == 1);
  MP_CustomHeaderSetup();
}

void Kankyou::LoadSystemPage(const prefa& pref) {
  // Pairs a box with its stored number so that one loop can load them all. Just the value 1 ticks
  // a box; 0 and any other number clear it.
  struct Flag {
    pf::CheckBox* box;
    int32_t value;
  };
  for (const Flag& f :
       {Flag{CheckBox8.get(), pref.Kidou_SpeedDownloadWindow},
        Flag{CheckBox16.get(), pref.kidou_DropWindow},
        Flag{CheckBox32.get(), pref.DropNewOpenWindow},
        Flag{CheckBox80.get(), pref.DownloadByBrowser},
        Flag{CheckBox47.get(), pref.SDLwindowListSave},
        Flag{CheckBox75.get(), pref.WindowListPanelOpen},
        Flag{CheckBox77.get(), pref.WindowCookieClear}, Flag{CheckBox48.get(), pref.ErrorLogCheck},
        Flag{CheckBox49.get(), pref.Log_kiroku}, Flag{CheckBox50.get(), pref.Log_hozon},
        Flag{CheckBox55.get(), pref.Renbantenkai}})
    f.box->SetValue(f.value == 1);
  CheckBox17->SetValue(pref.RenbanAddZero != 1);
  ChooseRow(*PopupMenu9, pref.DefaultBrowser);
  ChooseRow(*PopupMenu25, pref.URLEncodeCheck);
  p_LogFolder = pref.DownloadRirekiFolder;
  // With no stored folder a default under Documents is used. It goes into p_LogFolder itself, so
  // the label and later code see a real path and not an empty one.
  if (p_LogFolder.empty())
    p_LogFolder = pf::StandardFolder::Documents().Child("Quorvin").NativePath();
  StaticText31->SetText("場所:" + p_LogFolder);
}
