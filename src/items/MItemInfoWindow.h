#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/EditCMenu.h"
#include "app/SelListBox.h"
#include "app/allEditfield.h"
#include "downloadwindow/ItemInfoSheet.h"
#include "fetch/CookieSocket.h"
#include "items/SheetValues.h"
#include "platform/core/Ref.h"
#include "platform/ui/Ui.h"
#include "transfer/InfoDownloadSocket.h"

class DownloadWindow;

// The item settings sheet: the settings of a download window's current item, or of the
// queue rows selected in it, on four tabs. "設定" writes the controls back into the items;
// "キャンセル" closes without writing. The probe of the information button works with what
// the controls show at that moment.
//
// One class over several files, by concern:
//   MItemInfoWindowFrame.cpp    the frame, the four tabs, the button row, the members
//   MItemInfoWindowOpen.cpp     filling from the merged settings, "設定" and "キャンセル"
//   MItemInfoWindowLists.cpp    the preference lists and choosers
//   MItemInfoWindowProbe.cpp    the information button and its line
//   MItemInfoWindowCookies.cpp  the cookie list, the page URL list, copy and menus
class MItemInfoWindow : public ItemInfoSheet {
 public:
  MItemInfoWindow();
  ~MItemInfoWindow() override;
  // Makes this class the download windows' item settings sheet.
  static void Install();

  // ---- Controls: tab 設定1 ----------------------------------------------------------------
  PF_CONTROL(pf::TabPanel, TabPanel1);
  PF_CONTROL(pf::GroupBox, GroupBox1);
  PF_CONTROL(pf::BevelButton, BevelButton1);
  PF_CONTROL(allEditfield, EditField1);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::ProgressWheel, ChasingArrows2);
  PF_CONTROL(pf::PushButton, PushButton6);
  PF_CONTROL(pf::GroupBox, GroupBox12);
  PF_CONTROL(allEditfield, EditField2);
  PF_CONTROL(pf::PopupMenu, PopupMenu3);
  PF_CONTROL(pf::GroupBox, GroupBox2);
  PF_CONTROL(allEditfield, EditField6);
  PF_CONTROL(pf::PopupMenu, PopupMenu5);
  PF_CONTROL(pf::GroupBox, GroupBox4);
  PF_CONTROL(pf::PopupMenu, PopupMenu13);
  PF_CONTROL(pf::PopupMenu, PopupMenu7);
  PF_CONTROL(pf::Label, StaticText8);
  PF_CONTROL(allEditfield, allEditfield1);
  PF_CONTROL(pf::Label, StaticText9);
  PF_CONTROL(allEditfield, allEditfield2);
  PF_CONTROL(pf::GroupBox, GroupBox8);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(allEditfield, EditField7);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::PushButton, PushButton3);
  PF_CONTROL(pf::PopupMenu, PopupMenu4);
  PF_CONTROL(pf::PopupMenu, PopupMenu6);
  PF_CONTROL(pf::Label, StaticText6);

  // ---- Controls: tab 設定2 ----------------------------------------------------------------
  PF_CONTROL(pf::GroupBox, GroupBox6);
  PF_CONTROL(allEditfield, allEditfield5);
  PF_CONTROL(pf::Label, StaticText14);
  PF_CONTROL(pf::GroupBox, GroupBox7);
  PF_CONTROL(pf::CheckBox, CheckBox8);
  PF_CONTROL(pf::GroupBox, GroupBox10);
  PF_CONTROL(allEditfield, allEditfield6);
  PF_CONTROL(pf::Label, StaticText18);
  PF_CONTROL(pf::GroupBox, GroupBox9);
  PF_CONTROL(allEditfield, allEditfield3);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(allEditfield, EditField4);
  PF_CONTROL(pf::Label, StaticText12);
  PF_CONTROL(pf::GroupBox, GroupBox13);
  PF_CONTROL(allEditfield, allEditfield4);
  PF_CONTROL(pf::Label, StaticText7);
  PF_CONTROL(pf::GroupBox, GroupBox3);
  PF_CONTROL(allEditfield, EditField3);
  PF_CONTROL(pf::PopupMenu, PopupMenu2);
  PF_CONTROL(pf::GroupBox, GroupBox11);
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(allEditfield, allEditfield7);
  PF_CONTROL(pf::GroupBox, GroupBox15);
  PF_CONTROL(pf::CheckBox, CheckBox1);
  PF_CONTROL(allEditfield, allEditfield9);

  // ---- Controls: tabs 設定3 and 設定4, the button row, the edit menu ---------------------
  PF_CONTROL(pf::GroupBox, GroupBox5);
  PF_CONTROL(pf::PushButton, PushButton4);
  PF_CONTROL(pf::PushButton, PushButton5);
  PF_CONTROL(pf::ProgressWheel, ChasingArrows1);
  PF_CONTROL(allEditfield, EditField5);
  PF_CONTROL(SelListBox, ListBox2);
  PF_CONTROL(pf::PushButton, PushButton9);
  PF_CONTROL(pf::GroupBox, GroupBox14);
  PF_CONTROL(pf::PushButton, PushButton7);
  PF_CONTROL(pf::ProgressWheel, ChasingArrows3);
  PF_CONTROL(SelListBox, ListBox1);
  PF_CONTROL(pf::BevelButton, BevelButton2);
  PF_CONTROL(allEditfield, allEditfield8);
  PF_CONTROL(pf::PushButton, PushButton8);
  PF_CONTROL(pf::TextArea, TextArea1);
  PF_CONTROL(pf::Label, Label1);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::PushButton, PushButton2);
  PF_CONTROL(EditCMenu, EditCMenu1);

  // ---- Non-visual members ------------------------------------------------------------------
  // The information button's probe; its events reach only an open window.
  InfoDownloadSocket& InfoDownloadSocket2() const { return *probe_; }
  CookieSocket& CookieSocket1() const { return *cookies_; }  // the cookie group's fetch
  CookieSocket& CookieSocket2() const { return *forms_; }    // the form group's fetch

  // ---- Properties ----------------------------------------------------------------------------
  // The download window whose items this sheet edits; held weakly, so a closed or destroyed
  // download window turns every use of it into nothing.
  pf::Ref<DownloadWindow> p_Swindow() const;
  void SetSwindow(DownloadWindow& window);
  bool p_SwindowButtonCHeck = false;
  std::string p_DownloadFolder;
  std::string p_DirectoryDownload;
  std::string p_SameFileName;
  std::string p_RedirectCheck;

  // ---- Opening ----------------------------------------------------------------------------
  void MP_FillSheet(DownloadWindow& owner, const Merged& merged, bool currentItem,
                    const std::string& itemKey) override;

  // ---- Preference lists (read by the opener) -------------------------------------------
  void MP_DLfolderRead();
  void MP_RefererRead();
  void MP_AuthorizationListRead();
  void MP_ProxyRead();

  // The two fetches of tab 設定3, set up from the controls as they stand; an empty url
  // fetches the group's own URL field.
  void MP_GetCookie(const std::string& url, const std::string& formText, bool getFlag);
  void MP_GetForm(const std::string& url, const std::string& formText, bool getFlag);

  // What the controls hold now, as the apply reads them.
  SheetValues MP_SheetValues() const;

 protected:
  std::vector<std::string> p_Authorization;
  std::string p_URL;
  std::string p_FormRedirectHTML;

  void Layout() override;
  void CreateControls() override;
  void Event_Open() override;
  void Event_Moved() override;
  void Event_EnableMenuItems() override;
  void AddMenuHandlers();

  // ---- Control handlers ----------------------------------------------------------------
  bool EditField_MouseDown(allEditfield& field, int x, int y);  // the fifteen text fields
  void BevelButton1_Action(pf::BevelButton& button);
  void BevelButton2_Open(pf::BevelButton& button);
  void BevelButton2_Action(pf::BevelButton& button);
  void PushButton6_Action(pf::PushButton& button);
  void PopupMenu2_Open(pf::PopupMenu& menu);
  void PopupMenu2_Change(pf::PopupMenu& menu);
  void PopupMenu7_Change(pf::PopupMenu& menu);
  void PushButton3_Action(pf::PushButton& button);
  void PopupMenu4_Change(pf::PopupMenu& menu);
  void PopupMenu6_Change(pf::PopupMenu& menu);
  void PopupMenu1_Change(pf::PopupMenu& menu);
  void PopupMenu5_Change(pf::PopupMenu& menu);
  void PopupMenu3_Change(pf::PopupMenu& menu);
  void CheckBox8_Action(pf::CheckBox& box);
  bool ListBox2_CellBackgroundPaint(SelListBox& list, pf::Graphics& g, int row, int column);
  void PushButton5_Action(pf::PushButton& button);
  void PushButton9_Action(pf::PushButton& button);
  bool ListBox1_CellBackgroundPaint(SelListBox& list, pf::Graphics& g, int row, int column);
  void ListBox1_Change(SelListBox& list);
  void allEditfield9_TextChange(pf::TextField& field);
  void PushButton8_Action(pf::PushButton& button);
  void PushButton4_Action(pf::PushButton& button);
  void PushButton7_Action(pf::PushButton& button);
  void PushButton1_Action(pf::PushButton& button);
  void PushButton2_Action(pf::PushButton& button);

  // ---- Probe handlers ---------------------------------------------------------------------
  void InfoDownloadSocket2_DownloadInfo(InfoDownloadSocket& socket, double size,
                                        const std::string& fileName, int version,
                                        const std::string& url, const std::string& headerText);
  void InfoDownloadSocket2_DownloadError(InfoDownloadSocket& socket, int code);
  void InfoDownloadSocket2_Error();  // the probe's connection ended

  // ---- Fetch handlers ---------------------------------------------------------------------
  void CookieSocket1_HTMLform(CookieSocket& socket, const std::string& forms);
  void CookieSocket1_GetCookie(CookieSocket& socket, const std::string& cookies);
  void CookieSocket1_DownloadError(CookieSocket& socket, int code, const std::string& name);
  void CookieSocket1_Error(CookieSocket& socket);
  void CookieSocket2_FormRedirect(CookieSocket& socket, const std::string& text, bool isRedirect);
  void CookieSocket2_HTMLform(CookieSocket& socket, const std::string& forms);
  void CookieSocket2_Error(CookieSocket& socket);
  void CookieSocket2_DownloadError(CookieSocket& socket, int code, const std::string& name);

  // ---- Menu ----------------------------------------------------------------------------------
  bool _EditCopy_Action();

  // ---- Methods -------------------------------------------------------------------------------
  std::string MP_RefererSet(const std::string& url);
  void MP_Info(const std::string& url, int code, const std::string& sizeText,
               const std::string& fileName);
  void MP_SwindowSet();
  void MP_URLFormListup(const std::string& text);

 private:
  void MakeMembers();
  void _CreateControls0();  // tab 設定1
  void _CreateControls1();  // tab 設定2
  void _CreateControls2();  // tabs 設定3 and 設定4, the button row

  std::weak_ptr<DownloadWindow> swindow_;
  std::string openedKey_;  // the current item's key when the sheet opened for it
  std::shared_ptr<InfoDownloadSocket> probe_;
  bool probeRunning_ = false;
  std::shared_ptr<CookieSocket> cookies_;
  std::shared_ptr<CookieSocket> forms_;

  // The proxy of EditField2 ("ランダム" drawn once); none for an empty or mixed field.
  void ProxyFromField(std::string& host, int& port);
  // Sets up `socket` from the controls (reset first) and starts it.
  void StartFetch(CookieSocket& socket, pf::ProgressWheel& wheel, const std::string& url,
                  const std::string& formText, bool getFlag, bool formGroup);
  // Opens a form window for a usable forms text.
  void HandOverForms(const std::string& forms, const std::string& page,
                     bool formGroup);  // from a start until its answer, failure or end
};
