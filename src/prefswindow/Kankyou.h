/*
 * Declares a window that edits the global settings record page by page, together with the list
 * files kept beside it. The Load methods get the record as const and fill controls from it; the
 * Store methods get it writable and carry the choices back. Filter sets, script options and chosen
 * paths wait in the p_ members meanwhile. Lists have read and write methods of their own, and each
 * write reports failure through its result. Handlers carry the name of their control and event, so
 * a renamed control needs its handler renamed too.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/EditCMenu.h"
#include "app/KankyouBase.h"
#include "app/allEditfield.h"
#include "downloadwindow/ScriptOptionPanel.h"
#include "platform/core/Dictionary.h"
#include "platform/core/Timer.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/Ui.h"
#include "prefs/prefa.h"

// The list files of the preference folder that this window reads and writes.
inline constexpr std::string_view kDownloadFolderListName = "DownloadFolderList";
inline constexpr std::string_view kProxyListName = "ProxyList";
inline constexpr std::string_view kRefererListName = "RefererList";

// The preferences window: seven tabs over every global setting, loaded when it opens and
// stored by its OK button "設 定". One instance at a time (KankyouBase::Shared()).
//
// One class over several files, by concern:
//   KankyouFrame.cpp          frame, window-level controls, the hidden groups, Install()
//   KankyouDownloadPage.cpp   page 1 table      KankyouFilterPage.cpp   page 2 table
//   KankyouLinkPages.cpp      pages 3 and 4     KankyouTokushuPage.cpp  page 5 table
//   KankyouSystemPage.cpp     page 6 table      KankyouScriptPage.cpp   page 7 table
//   KankyouOpen.cpp           loading every page        KankyouStore.cpp  the OK button
//   KankyouHandlers.cpp       enable chains, labels     KankyouLists.cpp  list editors
//   KankyouFilterSets.cpp     the filter-set manager    KankyouScriptOptions.cpp  script options
class Kankyou : public KankyouBase {
 public:
  Kankyou();
  // Puts this class behind KankyouBase::New()/Shared().
  static void Install();

  // ---- Window level ---------------------------------------------------------------------
  PF_CONTROL(pf::TabPanel, TabPanel1);
  // Control names are unique within this class only. HeaderWindow declares its own PushButton1,
  // PopupMenu1 and CheckBox1, which have nothing to do with the ones here, so check the class
  // before following a name.
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(EditCMenu, EditCMenu1);
  PF_CONTROL(pf::GroupBox, GroupBox6);
  PF_CONTROL(pf::CheckBox, CheckBox31);
  // Page 8, never shown.
  PF_CONTROL(pf::GroupBox, GroupBox19);
  PF_CONTROL(pf::CheckBox, CheckBox18);
  PF_CONTROL(pf::CheckBox, CheckBox25);
  PF_CONTROL(pf::RadioButton, RadioButton10);
  PF_CONTROL(pf::RadioButton, RadioButton11);

  // ---- Page 1: download -----------------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox7);
  // The number in a name says nothing about the page or the position: PushButton3 and PushButton14
  // belong to page 1, PushButton10 to page 2 and PushButton4 to page 5. Only the grouping of these
  // declarations shows where a control belongs.
  PF_CONTROL(pf::CheckBox, CheckBox23);
  PF_CONTROL(pf::GroupBox, GroupBox38);
  PF_CONTROL(pf::CheckBox, CheckBox60);
  PF_CONTROL(pf::CheckBox, CheckBox61);
  PF_CONTROL(pf::GroupBox, GroupBox29);
  PF_CONTROL(pf::CheckBox, CheckBox42);
  PF_CONTROL(pf::GroupBox, GroupBox14);
  PF_CONTROL(pf::CheckBox, CheckBox45);
  PF_CONTROL(pf::CheckBox, CheckBox46);
  PF_CONTROL(pf::GroupBox, GroupBox16);
  PF_CONTROL(allEditfield, EditField2);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::GroupBox, GroupBox10);
  PF_CONTROL(allEditfield, allEditfield5);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::GroupBox, GroupBox31);
  PF_CONTROL(allEditfield, allEditfield16);
  PF_CONTROL(pf::Label, StaticText28);
  PF_CONTROL(pf::GroupBox, GroupBox8);
  PF_CONTROL(pf::RadioButton, RadioButton3);
  PF_CONTROL(pf::RadioButton, RadioButton4);
  PF_CONTROL(pf::CheckBox, CheckBox7);
  PF_CONTROL(pf::PopupMenu, PopupMenu8);
  PF_CONTROL(pf::PopupMenu, PopupMenu16);
  PF_CONTROL(pf::CheckBox, CheckBox58);
  PF_CONTROL(pf::CheckBox, CheckBox67);
  PF_CONTROL(pf::CheckBox, CheckBox76);
  PF_CONTROL(pf::PushButton, PushButton3);
  PF_CONTROL(pf::PopupMenu, PopupMenu3);
  PF_CONTROL(pf::CheckBox, CheckBox79);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(pf::GroupBox, GroupBox30);
  PF_CONTROL(allEditfield, allEditfield8);
  PF_CONTROL(pf::Label, StaticText14);
  PF_CONTROL(pf::GroupBox, GroupBox11);
  PF_CONTROL(pf::CheckBox, CheckBox29);
  PF_CONTROL(pf::CheckBox, CheckBox30);
  PF_CONTROL(pf::CheckBox, CheckBox39);
  PF_CONTROL(pf::CheckBox, CheckBox59);
  PF_CONTROL(pf::CheckBox, CheckBox68);
  PF_CONTROL(pf::PushButton, PushButton14);
  PF_CONTROL(pf::Label, StaticText23);
  PF_CONTROL(pf::GroupBox, GroupBox46);
  PF_CONTROL(allEditfield, allEditfield14);
  PF_CONTROL(allEditfield, allEditfield15);
  PF_CONTROL(pf::Label, StaticText22);
  PF_CONTROL(pf::Label, StaticText27);
  PF_CONTROL(pf::GroupBox, GroupBox40);
  PF_CONTROL(pf::CheckBox, CheckBox5);
  PF_CONTROL(allEditfield, allEditfield13);
  PF_CONTROL(pf::Label, StaticText21);

  // ---- Page 2: filter sets --------------------------------------------------------------
  PF_CONTROL(pf::Label, StaticText29);
  PF_CONTROL(pf::Label, StaticText7);
  PF_CONTROL(pf::Label, StaticText15);
  PF_CONTROL(pf::PopupMenu, PopupMenu17);
  PF_CONTROL(pf::PushButton, PushButton10);
  PF_CONTROL(allEditfield, EditField4);
  PF_CONTROL(pf::PushButton, PushButton12);
  PF_CONTROL(pf::PushButton, PushButton13);
  PF_CONTROL(pf::GroupBox, GroupBox35);
  PF_CONTROL(pf::RadioButton, RadioButton13);
  PF_CONTROL(pf::RadioButton, RadioButton14);
  PF_CONTROL(pf::RadioButton, RadioButton15);
  PF_CONTROL(allEditfield, allEditfield12);
  PF_CONTROL(pf::PopupMenu, PopupMenu21);
  PF_CONTROL(pf::PopupMenu, PopupMenu22);
  PF_CONTROL(pf::GroupBox, GroupBox36);
  PF_CONTROL(pf::CheckBox, CheckBox53);
  PF_CONTROL(pf::CheckBox, CheckBox70);
  PF_CONTROL(allEditfield, allEditfield1);
  PF_CONTROL(pf::CheckBox, CheckBox54);
  PF_CONTROL(pf::CheckBox, CheckBox69);
  PF_CONTROL(allEditfield, allEditfield11);

  // ---- Page 3: URL extraction -----------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox44);
  PF_CONTROL(pf::CheckBox, CheckBox71);
  PF_CONTROL(pf::CheckBox, CheckBox72);
  PF_CONTROL(pf::CheckBox, CheckBox73);
  PF_CONTROL(pf::CheckBox, CheckBox74);
  PF_CONTROL(pf::Label, StaticText26);
  PF_CONTROL(pf::PopupMenu, PopupMenu24);
  PF_CONTROL(pf::GroupBox, GroupBox41);
  PF_CONTROL(pf::CheckBox, CheckBox6);
  PF_CONTROL(pf::Label, StaticText24);
  PF_CONTROL(pf::PopupMenu, PopupMenu23);

  // ---- Page 4: authorization ------------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox27);
  PF_CONTROL(pf::CheckBox, CheckBox40);
  PF_CONTROL(pf::PopupMenu, PopupMenu2);
  PF_CONTROL(pf::Label, StaticText13);
  PF_CONTROL(allEditfield, allEditfield4);
  PF_CONTROL(pf::Label, StaticText11);
  PF_CONTROL(allEditfield, allEditfield2);
  PF_CONTROL(pf::Label, StaticText12);
  PF_CONTROL(allEditfield, allEditfield3);
  PF_CONTROL(pf::PushButton, PushButton8);
  PF_CONTROL(pf::PushButton, PushButton9);
  PF_CONTROL(pf::ListBox, ListBox1);
  PF_CONTROL(pf::Label, StaticText30);

  // ---- Page 5: special (proxy, referer, user agent, custom header) ----------------------
  PF_CONTROL(pf::GroupBox, GroupBox12);
  PF_CONTROL(pf::CheckBox, CheckBox27);
  PF_CONTROL(pf::PopupMenu, PopupMenu4);
  PF_CONTROL(pf::PushButton, PushButton6);
  PF_CONTROL(pf::PushButton, PushButton4);
  PF_CONTROL(allEditfield, EditField6);
  PF_CONTROL(pf::Label, StaticText5);
  PF_CONTROL(pf::GroupBox, GroupBox13);
  PF_CONTROL(pf::CheckBox, CheckBox28);
  // Each of the four choices has its own Action handler, so a further choice needs a handler as
  // well as a control, and must decide whether the user list is enabled (SetUserRefererEnabled).
  PF_CONTROL(pf::RadioButton, RadioButton5);
  PF_CONTROL(pf::RadioButton, RadioButton6);
  PF_CONTROL(pf::RadioButton, RadioButton7);
  PF_CONTROL(pf::RadioButton, RadioButton12);
  PF_CONTROL(pf::PopupMenu, PopupMenu5);
  PF_CONTROL(pf::PushButton, PushButton7);
  PF_CONTROL(pf::PushButton, PushButton5);
  PF_CONTROL(allEditfield, EditField7);
  PF_CONTROL(pf::Label, StaticText6);
  PF_CONTROL(pf::GroupBox, GroupBox28);
  PF_CONTROL(pf::CheckBox, CheckBox41);
  PF_CONTROL(allEditfield, allEditfield7);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::GroupBox, GroupBox37);
  PF_CONTROL(pf::CheckBox, CheckBox57);
  // The chosen set is stored as a position, not as a name: HeaderWindow uses
  // prefa::CustomHeaderSelect directly as an index into the sets. Position 0 is the built-in
  // default, and -1 means no set. Deleting a set moves the later ones: once set 2 of sets 0 to 4
  // is gone, the former set 3 is found at position 2.
  PF_CONTROL(pf::PopupMenu, PopupMenu18);
  PF_CONTROL(pf::PushButton, PushButton11);

  // ---- Page 6: system -------------------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox5);
  PF_CONTROL(pf::CheckBox, CheckBox8);
  PF_CONTROL(pf::CheckBox, CheckBox16);
  PF_CONTROL(pf::GroupBox, GroupBox18);
  PF_CONTROL(pf::CheckBox, CheckBox32);
  PF_CONTROL(pf::CheckBox, CheckBox80);
  PF_CONTROL(pf::GroupBox, GroupBox33);
  PF_CONTROL(pf::CheckBox, CheckBox47);
  PF_CONTROL(pf::CheckBox, CheckBox75);
  PF_CONTROL(pf::CheckBox, CheckBox77);
  PF_CONTROL(pf::GroupBox, GroupBox34);
  PF_CONTROL(pf::CheckBox, CheckBox48);
  PF_CONTROL(pf::CheckBox, CheckBox49);
  PF_CONTROL(pf::CheckBox, CheckBox50);
  PF_CONTROL(pf::PushButton, PushButton16);
  PF_CONTROL(pf::Label, StaticText31);
  PF_CONTROL(pf::GroupBox, GroupBox17);
  PF_CONTROL(pf::CheckBox, CheckBox55);
  PF_CONTROL(pf::CheckBox, CheckBox17);
  PF_CONTROL(pf::GroupBox, GroupBox45);
  PF_CONTROL(pf::PopupMenu, PopupMenu25);
  PF_CONTROL(pf::GroupBox, GroupBox43);
  PF_CONTROL(pf::PopupMenu, PopupMenu9);

  // ---- Page 7: scripts ------------------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox21);
  PF_CONTROL(pf::CheckBox, CheckBox33);
  PF_CONTROL(pf::PopupMenu, PopupMenu10);
  PF_CONTROL(pf::GroupBox, GroupBox22);
  PF_CONTROL(pf::CheckBox, CheckBox34);
  PF_CONTROL(pf::PopupMenu, PopupMenu11);
  PF_CONTROL(pf::GroupBox, GroupBox24);
  PF_CONTROL(pf::CheckBox, CheckBox36);
  PF_CONTROL(pf::PopupMenu, PopupMenu13);
  PF_CONTROL(pf::GroupBox, GroupBox42);
  PF_CONTROL(pf::CheckBox, CheckBox65);
  PF_CONTROL(pf::CheckBox, CheckBox66);
  PF_CONTROL(pf::PushButton, PushButton15);
  // Shows the URL-translation scripts. In prefa::ScriptURLTranslation a script is a row of eleven
  // strings, the file name at index 0 and its ten parts at 1 to 10, so a part's index is one
  // higher than its count from zero.
  PF_CONTROL(pf::ListBox, ListBox2);
  PF_CONTROL(pf::Label, StaticText25);
  PF_CONTROL(pf::Placard, Placard1);
  PF_CONTROL(pf::CheckBox, CheckBox78);
  // These four arrays hold the controls of the script option panel, whose content depends on the
  // script it shows. An element is reached by index, in the way HeaderWindow uses CheckBox1(j), so
  // code must not assume that a given index exists for every script.
  PF_ARRAY(pf::PopupMenu, PopupMenuOption);
  PF_ARRAY(pf::Label, StaticTextOption);
  PF_ARRAY(pf::CheckBox, CheckBoxOption);
  PF_ARRAY(pf::TextField, EditFieldOption);

  // ---- Working state while the window is open -------------------------------------------
  std::string p_DLFolder;
  std::string p_AppLaunchPath;
  std::string p_LogFolder;
  // Kept as composed lines, not as parsed records: a reader goes through FilterSetRecord::Parse,
  // and a changed set must be composed again before it is put back. A set is known by its
  // position, so the order here has to match the order of the file.
  std::vector<std::string> p_FilterSet;   // FilterSetRecord lines, in "FilterPref" order
  // Pending values only. They are separate from the stored options so that closing the window
  // without OK can leave the stored ones as they were.
  ScriptOptionFile::Options p_URLTranslationOption;  // ScriptOptionKey -> value, until OK
  ScriptOptionFile::Edits p_ScriptOptionEdits;       // stored since the window opened
  // Tells to which script a change in the option panel belongs; it has to change together with the
  // panel, or a value would be filed under the wrong script.
  std::string p_ScriptPanelFile;                     // the script the option panel shows
  // Built switched off with its 500 ms period; nothing starts it or reads it.
  pf::Timer OpenCheckTimer;

  // ---- Methods --------------------------------------------------------------------------
  void MP_ScriptRead();         // script choosers, folder-script rows, the translation list
  // Works from scripts already loaded, so MP_ScriptRead's loading has to come first.
  void MP_TranslationList();    // ListBox2 from the loaded URL-translation scripts
  // Public because HeaderWindow calls it from its close button, after it may have added, renamed
  // or deleted sets. It therefore runs again on an open window and has to replace the rows of the
  // chooser, not add to them.
  void MP_CustomHeaderSetup();  // PopupMenu18 from "CustomHeader"
  void MP_DLfolderRead();
  void MP_ProxyRead();
  void MP_RefererRead();
  // The rows come from a file of their own and end up in prefa::AuthorizationList, apart from the
  // single ID, password and name that prefa also holds.
  void MP_AuthorizationListRead();
  // Each false when its file could not be written (the old file is kept).
  bool MP_DLfolderWrite();
  bool MP_ProxyWrite();
  bool MP_RefererWrite();
  // The rows contain passwords in the clear, so the file relies on the owner-only access that
  // PreferenceFolder::Ensure gives the folder. Keep any new way of writing it inside that folder.
  bool MP_AuthorizationListWrite();
  // Filter sets.
  void MP_FilterPopupMenu();
  // The index is a position in p_FilterSet, so it goes stale as soon as a set before it is
  // removed.
  void MP_FilterSet(int index);
  bool MP_FilterListSave();
  // Script options; the write is false when the file could not be written.
  void MP_ScriptPanelBuild(pf::ListBox& list, int row);
  // Takes the base type pf::Control so that menus, boxes and text fields of the option arrays can
  // all be passed to the same method.
  void MP_ScriptURLTranslationOptionSet(const pf::Control& changed);
  void MP_ScriptURLTranslationPrefRead();
  bool MP_ScriptURLTranslationPrefWrite();

  // ---- Handlers: <Control>_<Event> ------------------------------------------------------
  void PushButton1_Action(pf::PushButton&);
  void PushButton2_Action(pf::PushButton&);
  void CheckBox25_Action(pf::CheckBox&);
  // Every text field with an edit menu shares this MouseDown.
  bool EditField_MouseDown(allEditfield& field, int x, int y);

  void CheckBox60_Action(pf::CheckBox&);
  void CheckBox45_Action(pf::CheckBox&);
  void CheckBox7_Action(pf::CheckBox&);
  void CheckBox67_Action(pf::CheckBox&);
  void PopupMenu8_Change(pf::PopupMenu&);
  void PopupMenu3_Change(pf::PopupMenu&);
  void PushButton3_Action(pf::PushButton&);
  void PushButton14_Action(pf::PushButton&);

  void PopupMenu17_Change(pf::PopupMenu&);
  void PushButton10_Action(pf::PushButton&);
  void PushButton12_Action(pf::PushButton&);
  void PushButton13_Action(pf::PushButton&);
  void EditField4_TextChange(allEditfield&);
  // Takes pf::Control so that fields, boxes, radio buttons and menus of the page can share it, as
  // HeaderWindow does with Edited. A new control on page 2 that is part of a set has to be tied to
  // it, or its edits will not enable the save button.
  void FilterPage_Changed(pf::Control&);  // any edit of the shown set: enables "変更保存"
  void PopupMenu21_Change(pf::PopupMenu&);
  void CheckBox53_Action(pf::CheckBox&);
  void CheckBox54_Action(pf::CheckBox&);

  void CheckBox74_Action(pf::CheckBox&);
  void CheckBox6_Action(pf::CheckBox&);

  void CheckBox40_Action(pf::CheckBox&);
  void PushButton8_Action(pf::PushButton&);
  void PushButton9_Action(pf::PushButton&);

  void PopupMenu4_Change(pf::PopupMenu&);
  void PushButton6_Action(pf::PushButton&);
  void PushButton4_Action(pf::PushButton&);
  void RadioButton5_Action(pf::RadioButton&);
  void RadioButton6_Action(pf::RadioButton&);
  void RadioButton7_Action(pf::RadioButton&);
  void RadioButton12_Action(pf::RadioButton&);
  void PopupMenu5_Change(pf::PopupMenu&);
  void PushButton7_Action(pf::PushButton&);
  void PushButton5_Action(pf::PushButton&);
  void PopupMenu1_Open(pf::PopupMenu&);
  void PopupMenu1_Change(pf::PopupMenu&);
  void PushButton11_Action(pf::PushButton&);

  void CheckBox55_Action(pf::CheckBox&);
  void CheckBox49_Action(pf::CheckBox&);
  void CheckBox50_Action(pf::CheckBox&);
  void PushButton16_Action(pf::PushButton&);

  void PopupMenu13_Change(pf::PopupMenu&);
  void CheckBox65_Action(pf::CheckBox&);
  void PushButton15_Action(pf::PushButton&);
  bool ListBox2_CellBackgroundPaint(pf::ListBox&, pf::Graphics& g, int row, int column);
  bool ListBox2_CellClick(pf::ListBox&, int row, int column, int x, int y);
  void ListBox2_Change(pf::ListBox& list);
  void PopupMenuOption_Change(pf::PopupMenu&);
  void CheckBoxOption_Action(pf::CheckBox&);
  void EditFieldOption_TextChange(pf::TextField&);
  void OpenCheckTimer_Action() {}

 protected:
  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;

 private:
  ScriptOptionPanel::Members ScriptOptionMembers();
  // The building of the window is split by concern: this part for the window-level controls,
  // AddHiddenGroups for the groups never shown, and one _CreateControls method for each visible
  // page.
  void AddWindowControls();
  void AddHiddenGroups();
  // The suffix counts from 0 while pages count from 1, so _CreateControls4 builds page 5.
  void _CreateControls0();  // page 1
  void _CreateControls1();  // page 2
  void _CreateControls2();  // page 3
  void _CreateControls3();  // page 4
  void _CreateControls4();  // page 5
  void _CreateControls5();  // page 6
  void _CreateControls6();  // page 7

  // The referer choice: the four controls of the user list follow "User".
  void SetUserRefererEnabled(bool on);
  // Three plain strings of the same type: a swapped id and password would compile without
  // complaint and show up only in the list.
  void AddAuthorizationRow(const std::string& url, const std::string& id,
                           const std::string& password);
  // Erasing an element of p_FilterSet shifts all later ones down by one: with set 2 removed, a
  // choice of set 5 has to become 4, a choice of set 1 stays, and a choice of set 2 itself has no
  // set left.
  void RefillFilterChoosers(int removed);
  // The result has to be a line in FilterSetRecord form, ten fields each closed by Chr(2), since
  // p_FilterSet holds nothing else.
  std::string FilterRecordFromPage();

  // Mind the units of the record: DownloadBufferSize is in kilobytes, DownloadSize in bytes and
  // ReTryTimerTicks in milliseconds. A value shown in another unit must be converted here and back
  // again in StoreDownloadPage.
  void LoadDownloadPage(const prefa& pref);
  // Not all link settings are plain 1/0 flags: SameHostCheck is 1 for the own host only and 2 or 0
  // for all hosts, and TokushuURLCheck keeps javascript links at 0.
  void LoadLinkPages(const prefa& pref);
  // RefererCheck is inverted, with 0 meaning that a referer is sent, so its box must be turned
  // round both here and in StoreSpecialPage; doing it in one place only would flip the setting on
  // each visit.
  void LoadSpecialPage(const prefa& pref);
  void LoadSystemPage(const prefa& pref);
  // A setting loaded by a page but left out of its Store method would seem to be accepted and then
  // return to its old value, so extend the two together.
  void StoreDownloadPage(prefa& pref);
  void StoreLinkPages(prefa& pref);
  void StoreSpecialPage(prefa& pref);
  void StoreSystemPage(prefa& pref);
  // Has no Load method as its partner: MP_ScriptRead fills the script choosers and the list. The
  // filter page has neither, since its sets go to "FilterPref" through MP_FilterListSave.
  void StoreScriptPage(prefa& pref);
};
