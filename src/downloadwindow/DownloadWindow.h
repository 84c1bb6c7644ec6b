#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/DownloadWindowBase.h"
#include "app/EditCMenu.h"
#include "app/SelListBox.h"
#include "app/allEditfield.h"
#include "downloadwindow/ItemAttempt.h"
#include "downloadwindow/ItemRecords.h"
#include "downloadwindow/ItemRun.h"
#include "downloadwindow/QueueBound.h"
#include "downloadwindow/QueueHooks.h"
#include "downloadwindow/SavedListFile.h"
#include "downloadwindow/ScriptOptionPanel.h"
#include "downloadwindow/SourcePool.h"
#include "downloadwindow/WindowIntake.h"
#include "fetch/PageSourceWindow.h"
#include "fetch/SoceGetHTTPSocket.h"
#include "fetch/myHttpSocket.h"
#include "http/AttemptLogins.h"
#include "links/ExtractorThread.h"
#include "links/TimerInterval.h"
#include "platform/core/Date.h"
#include "platform/core/Dictionary.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Post.h"
#include "platform/core/Ref.h"
#include "platform/core/Timer.h"
#include "platform/io/FileIdentity.h"
#include "platform/io/FolderItem.h"
#include "platform/ui/Ui.h"
#include "transfer/DownloadSocket.h"
#include "transfer/FileJointThread.h"
#include "transfer/InfoDownloadSocket.h"
#include "transfer/SpeedDownloadSocket.h"

// Forward declarations keep this header light. The windows this window opens (InfoWindow,
// MItemInfoWindow, ScriptWindow) live in libraries above this one and are held as plain windows.
class curlShell;

class TransferSetup;  // the set-ups' field rule (TransferSetup.h)
struct SavedWindowList;

// A download window: one independent downloader with one queue (the current item in
// EditField1, the waiting ones in ListBox1, every item's settings in p_ListInfo) and a fixed
// set of transfer objects, timers and one thread that report back only through events.
//
// One class over several files, by concern:
//   DownloadWindowFrame.cpp     frame, control tables, accessors (creation groups 0 to 3)
//   DownloadWindowMembers.cpp   the sockets, shells, timers and thread, with their wiring
//   DownloadWindowLife.cpp      open, captions, activate, move, close
//   DownloadWindowLayout.cpp    collapse and expand, resize rules, page switch
//   DownloadWindowSetup.cpp     referer, probe, single and segment set-ups (TransferSetup)
//   DownloadWindowQueue.cpp ... the queue, transfer control and behaviour (their own files)
//   DownloadWindowPageSource.cpp  URL translation and the page-source fetches
class DownloadWindow : public DownloadWindowBase,
                       public transfer::SegmentJointWindow,
                       public PageSourceWindow {
 public:
  // ---- Members that are not controls ----------------------------------------------------

  // A non-visual member: its working class plus its position in its array and its window.
  // The window owns its members, so the link back is a plain pointer.
  template <class Base>
  class Member : public Base {
   public:
    explicit Member(DownloadWindow& owner, int32_t index = 0) : Index(index), ownerWindow(&owner) {}
    int32_t Index = 0;
    DownloadWindow& Owner() const { return *ownerWindow; }

   private:
    DownloadWindow* ownerWindow;
  };

  // A fixed array of non-visual members: `SpeedDownloadSocket1(3)`. An index outside the
  // array, or an element not made, gives no object (NilObjectException).
  template <class T, int N>
  class MemberArray {
   public:
    static constexpr int Count = N;
    T* get(int index) const {
      return index >= 0 && index < N ? items[static_cast<size_t>(index)].get() : nullptr;
    }
    T& operator()(int index) const {
      T* t = get(index);
      if (!t) throw pf::NilObjectException();
      return *t;
    }
    std::array<std::shared_ptr<T>, N> items;
  };

  // ---- Frame: controls, in the order of the member table ---------------------------------

  PF_CONTROL(pf::PagePanel, PagePanel1);
  PF_CONTROL(pf::BevelButton, BevelButton3);
  // ListBox1 (SelListBox) comes from DownloadWindowBase.
  PF_CONTROL(allEditfield, EditField2);
  PF_CONTROL(pf::GroupBox, GroupBox1);
  PF_CONTROL(pf::Label, ScriptStaticText);
  PF_CONTROL(pf::CheckBox, ScriptCheckBox1);
  PF_CONTROL(pf::ListBox, ScriptListBox1);
  PF_CONTROL(pf::CheckBox, ScriptCheckBox2);
  PF_CONTROL(pf::PushButton, ScriptPushButton1);
  PF_CONTROL(pf::Placard, Placard1);
  PF_CONTROL(pf::CheckBox, ScriptCheckBox3);
  PF_ARRAY(pf::PopupMenu, PopupMenuOption);
  PF_ARRAY(pf::Label, StaticTextOption);
  PF_ARRAY(pf::TextField, EditFieldOption);
  PF_ARRAY(pf::CheckBox, CheckBoxOption);
  PF_CONTROL(SelListBox, CookieListBox);
  PF_CONTROL(pf::PushButton, CookiePushButton1);
  PF_CONTROL(pf::PushButton, CookiePushButton2);
  PF_CONTROL(pf::PushButton, CookiePushButton3);
  PF_CONTROL(pf::PushButton, CookiePushButton4);
  PF_CONTROL(allEditfield, EditField1);
  PF_CONTROL(pf::PushButton, PushButton1);
  PF_CONTROL(pf::ProgressBar, ProgressBar1);
  PF_CONTROL(pf::Label, StaticText2);
  PF_CONTROL(pf::Label, StaticText3);
  PF_CONTROL(pf::Label, StaticText4);
  PF_CONTROL(pf::Label, StaticText5);
  PF_CONTROL(pf::ProgressWheel, ChasingArrows1);
  PF_CONTROL(pf::Canvas, StopCanvas);
  PF_CONTROL(pf::BevelButton, BevelButton6);
  PF_ARRAY(pf::ProgressBar, ProgressBar2);
  PF_CONTROL(EditCMenu, EditCMenu1);
  PF_CONTROL(pf::PopupMenu, PopupMenu1);
  PF_CONTROL(pf::BevelButton, BevelButton1);
  PF_CONTROL(pf::CheckBox, CheckBox1);
  PF_CONTROL(pf::CheckBox, CheckBox2);
  PF_CONTROL(pf::BevelButton, BevelButton2);
  PF_CONTROL(pf::Label, StaticText1);
  PF_CONTROL(pf::BevelButton, BevelButton7);
  PF_CONTROL(pf::Separator, Separator1);
  PF_CONTROL(pf::TextField, EditField3);
  PF_CONTROL(pf::Label, StaticText6);
  PF_CONTROL(pf::DisclosureTriangle, DisclosureTriangle1);
  PF_CONTROL(pf::BevelButton, BevelButton8);
  PF_CONTROL(pf::Separator, Separator2);
  PF_CONTROL(pf::SegmentedControl, SegmentedControl1);

  // ---- Frame: transfer objects, shells, timers and the thread ----------------------------
  // Made by the creation groups with the window and reused for every item.

  MemberArray<Member<SpeedDownloadSocket>, 5> SpeedDownloadSocket1;
  pf::Ref<Member<InfoDownloadSocket>> InfoDownloadSocket1;
  pf::Ref<Member<DownloadSocket>> DownloadSocket1;
  pf::Ref<Member<pf::Timer>> SegmentCheckTimer;
  pf::Ref<Member<InfoDownloadSocket>> InfoDownloadSocket2;
  pf::Ref<Member<curlShell>> curlShell1;
  MemberArray<Member<curlShell>, 5> SpeedcurlShell;
  MemberArray<Member<SoceGetHTTPSocket>, 10> SoceGetHTTPSocket1;
  pf::Ref<Member<myHttpSocket>> myHttpSocket1;
  pf::Ref<Member<ExtractorThread>> ExtractorThread1;  // hands its links to MP_ReadDownloadList
  pf::Ref<Member<pf::Timer>> AutoDownloadTimer;
  pf::Ref<Member<pf::Timer>> RetryTimer;
  pf::Ref<Member<TimerInterval>> Timer_Interval;
  pf::Ref<Member<pf::Timer>> BackgroundTimer;
  pf::Ref<Member<pf::Timer>> WindowCloseTimer;

  // The slots of SoceGetHTTPSocket1: claimed lowest first, waited for in line; aborted when
  // the window closes.
  SourcePool p_SourcePool{10};

  // ---- Properties, in declaration order ---------------------------------------------------
  // "per-download": MP_Stop returns it to its initial value.

 public:
  // The current item's run: which item it is (its key and URL as given), its phase, its tries
  // and what its end tells and whether it was told (ItemRun.h). Every event asks it how it is
  // answered in the phase it comes in; a new item or a new start forgets it; MP_Stop ends a
  // run. The queue runs while the run Runs(); every change of phase has the URL field follow.
  ItemRun p_Run;

 protected:
  std::array<double, 5> p_Segment{};  // per-download; planned bytes of each segment
  double p_FileSize = 0;              // per-download; size from the probe, -1 unknown

 public:
  std::shared_ptr<transfer::FileJointThread> p_FileJointThread;  // per-download

 protected:
  std::string p_FileName;                  // per-download; final file name
  std::array<double, 5> p_DownloadSize{};  // per-download; bytes received per segment

 public:
  pf::FolderItem p_DownloadFolder;  // per-download; nil = none

 protected:
  double p_SpeedTicks = 0;                    // per-download; ticks at the transfer's start
  std::array<double, 5> p_SpeedResumeSize{};  // per-download
  double p_AllSpeedResumeSize = 0;            // per-download
  double p_AllSpeedSize = 0;                  // per-download; nothing else uses it

 public:
  double p_Label = 0;  // never used

 protected:
  bool p_DragCheck = false;        // rows dragged out of a list, until the next drop
  int32_t p_WindowWidth = 0;       // width at the last Resized
  int32_t p_WindowChangeSize = 0;  // width change of the last Resized

 public:
  std::vector<std::string> p_SetCookie;  // never used

 protected:
  int32_t p_bunkatuDL = 0;  // 0 while "分割DL" is ticked, 1 while it is not

 public:
  bool p_OS9check = false;  // always false

 protected:
  pf::Ref<pf::Window> p_InfoWindow;  // an InfoWindow (its class lives above this library)

 public:
  // The item store: ItemKey + "#" + field number -> value; nil until Event_Open.
  std::shared_ptr<ItemRecords> p_ListInfo;

 protected:
  double LabelCount = 0;  // the last ItemKey made

 public:
  // ItemKey of the queue's current item: the one the URL field shows, idle or running, whose
  // record the settings and the saved list read. It is the queue's, not the run's: it stays
  // when the run forgets its item, and the next item's run takes it (p_Run.Key()).
  std::string p_StageIndex;

 protected:
  pf::Ref<pf::Window> p_ItemInfoWindow;  // an MItemInfoWindow
  std::string p_CRC;                     // per-download; expected hash of the split download

  // p_SDLwindowCount comes from DownloadWindowBase.

  int32_t p_SegmentCheckTimerCount = 0;  // per-download

 public:
  std::vector<std::string> p_Cookie;       // the window cookie jar, one WindowCookieEntry each
  std::string p_BunkatsumaeHash;           // per-download; PreSplitCheck digest
  bool p_BunkatsuMaeKakunin = false;       // per-download; between the two PreSplitCheck probes
  std::optional<pf::Date> p_ModifiedDate;  // per-download
  bool p_itijiBunkatsuDLStop = false;      // one-shot: the next start does not split

 private:
  int32_t p_TotalItemCount = 0;

 public:
  // p_WindowIndex comes from DownloadWindowBase.

 protected:
  bool p_AddresshenkanStartCheck = false;  // per-download
  pf::FolderItem p_DownloadFolder2;        // the folder last chosen in this window
  pf::Ref<pf::Window> p_ScriptWindow;      // a ScriptWindow

 public:
  bool p_BackgroundMode = false;
  pf::FolderItem p_SegmentDownloadFolder;  // per-download

 private:
  std::shared_ptr<pf::DictionaryOf<std::string>> p_URLTranslationOption;
  bool p_ScriptProtect = false;
  ScriptOptionFile::Edits p_ScriptOptionEdits;  // stored since this window last saved
  std::string p_ScriptPanelFile;                // the script the option panel was built for

 public:
  std::string p_Comment;           // per-download; the item's history comment
  int32_t p_WindowHeightSave = 0;  // expanded height; 0 = current height + 400

  // ---- Construction ------------------------------------------------------------------------

  DownloadWindow();
  ~DownloadWindow() override;
  // Makes this class the download window of the application shell.
  static void Install();

  // What the window reaches in libraries above it; main installs them.
  struct Services {
    // Runs the referer script `name` on `url`; without it a script rule gives no referer.
    std::function<std::string(std::string_view url, std::string_view name)> refererScript;
    // The proxy text after the random choice of "ランダム" (ProxyList by default).
    std::function<std::string(std::string_view setting)> randomProxy;
  };
  static Services& Hooks();

 protected:
  // Window events passed on by win_window.
  void Event_Open() override;
  bool Event_CancelClose(bool quitting) override;

  // Construction hooks.
  void Layout() override;
  void CreateControls() override;
  void _CreateControls0();
  void _CreateControls1();
  void _CreateControls2();
  void _CreateControls3();
  void AddMenuHandlers();

  // ---- Handlers of the members ----------------------------------------------------------

  void PagePanel1_Change(pf::PagePanel& panel);
  void BevelButton3_Action(pf::BevelButton& button);
  bool ListBox1_CellBackgroundPaint(SelListBox& list, pf::Graphics& g, int row, int column);
  void ListBox1_DoubleClick(SelListBox& list);
  bool ListBox1_MouseDown(SelListBox& list, int x, int y);
  bool ListBox1_KeyDown(SelListBox& list, const std::string& key);
  void ListBox1_DropObject(SelListBox& list, pf::DragItem& item, int action);
  void ListBox1_Open(SelListBox& list);
  bool ListBox1_DragRow(SelListBox& list, pf::DragItem& drag, int row);
  bool ListBox1_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base, int x, int y);
  bool ListBox1_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen);
  bool EditField2_MouseDown(allEditfield& field, int x, int y);
  bool EditField2_KeyDown(allEditfield& field, const std::string& key);
  void EditField2_Open(allEditfield& field);
  void ScriptCheckBox1_Action(pf::CheckBox& box);
  bool ScriptListBox1_CellBackgroundPaint(pf::ListBox& list, pf::Graphics& g, int row, int column);
  bool ScriptListBox1_CellClick(pf::ListBox& list, int row, int column, int x, int y);
  void ScriptListBox1_Change(pf::ListBox& list);
  void ScriptCheckBox2_Action(pf::CheckBox& box);
  void ScriptPushButton1_Action(pf::PushButton& button);
  void ScriptCheckBox3_Action(pf::CheckBox& box);
  void PopupMenuOption_Change(pf::PopupMenu& popup);
  void EditFieldOption_TextChange(pf::TextField& field);
  void CheckBoxOption_Action(pf::CheckBox& box);
  bool CookieListBox_CellBackgroundPaint(SelListBox& list, pf::Graphics& g, int row, int column);
  bool CookieListBox_KeyDown(SelListBox& list, const std::string& key);
  void CookieListBox_DropObject(SelListBox& list, pf::DragItem& item, int action);
  void CookieListBox_Open(SelListBox& list);
  bool CookieListBox_DragRow(SelListBox& list, pf::DragItem& drag, int row);
  bool CookieListBox_ConstructContextualMenu(SelListBox& list, pf::MenuItem& base, int x, int y);
  bool CookieListBox_ContextualMenuAction(SelListBox& list, pf::MenuItem& chosen);
  void CookiePushButton1_Action(pf::PushButton& button);
  void CookiePushButton2_Action(pf::PushButton& button);
  void CookiePushButton3_Action(pf::PushButton& button);
  void CookiePushButton4_Action(pf::PushButton& button);
  bool EditField1_MouseDown(allEditfield& field, int x, int y);
  void EditField1_Open(allEditfield& field);
  void EditField1_TextChange(allEditfield& field);
  void PushButton1_Action(pf::PushButton& button);
  bool StopCanvas_MouseDown(pf::Canvas& canvas, int x, int y);
  void BevelButton6_Action(pf::BevelButton& button);

  // Queue & transfer control: the transfer objects' events.
  void SpeedDownloadSocket1_I_FileSize(Member<SpeedDownloadSocket>& socket, double total,
                                       double saved);
  void SpeedDownloadSocket1_I_DownloadStart(Member<SpeedDownloadSocket>& socket, double total,
                                            double resumeFrom, const std::string& fileName,
                                            const pf::FolderItem& folder);
  void SpeedDownloadSocket1_Error(Member<SpeedDownloadSocket>& socket);
  void SpeedDownloadSocket1_DownloadError(Member<SpeedDownloadSocket>& socket, int code,
                                          const std::string& fileName, const std::string& url,
                                          const std::string& reason);
  void SpeedDownloadSocket1_DownloadComplete(Member<SpeedDownloadSocket>& socket, double size);
  void SpeedDownloadSocket1_Connected(Member<SpeedDownloadSocket>& socket);
  void InfoDownloadSocket1_DownloadError(InfoDownloadSocket& socket, int code,
                                         const std::string& fileName, const std::string& url,
                                         const std::string& headerText, const std::string& reason);
  void InfoDownloadSocket1_DownloadInfo(InfoDownloadSocket& socket, double size,
                                        const std::string& fileName, int version,
                                        const std::string& finalURL, const std::string& headerText,
                                        const std::optional<pf::Date>& modifiedDate);
  void DownloadSocket1_I_FileSize(DownloadSocket& socket, double total, double saved);
  void DownloadSocket1_I_DownloadStart(DownloadSocket& socket, double total, double resumeFrom,
                                       const std::string& fileName);
  void DownloadSocket1_DownloadError(DownloadSocket& socket, int code, const std::string& fileName,
                                     const std::string& url, const std::string& reason);
  void DownloadSocket1_DownloadComplete(DownloadSocket& socket, double size, bool verified);
  void DownloadSocket1_Connected(DownloadSocket& socket);
  void DownloadSocket1_Error(DownloadSocket& socket);
  void DownloadSocket1_FtpRedirect(const std::string& url);
  void SegmentCheckTimer_Action(pf::Timer& timer);
  void PopupMenu1_Change(pf::PopupMenu& popup);
  void BevelButton1_Action(pf::BevelButton& button);
  void InfoDownloadSocket2_DownloadError(InfoDownloadSocket& socket, int code,
                                         const std::string& fileName, const std::string& url,
                                         const std::string& headerText, const std::string& reason);
  void InfoDownloadSocket2_DownloadInfo(InfoDownloadSocket& socket, double size,
                                        const std::string& fileName, int version,
                                        const std::string& finalURL, const std::string& headerText,
                                        const std::optional<pf::Date>& modifiedDate);
  void CheckBox1_Action(pf::CheckBox& box);
  void curlShell1_DownloadStart(curlShell& shell, const std::string& fileName,
                                const pf::FolderItem& folder);
  void curlShell1_DownloadProcess(curlShell& shell, int percent, const std::string& receivedOfTotal,
                                  const std::string& timeLeft, const std::string& speed,
                                  const std::string& received);
  void curlShell1_DownloadError(curlShell& shell, int code, const std::string& fileName,
                                const std::string& url, const std::string& reason);
  void curlShell1_Completed(curlShell& shell, const std::string& result, bool verified, double size,
                            const pf::FolderItem& folder);
  void SpeedcurlShell_DownloadError(Member<curlShell>& shell, int code, const std::string& fileName,
                                    const std::string& url, const std::string& reason);
  void SpeedcurlShell_DownloadProcess(Member<curlShell>& shell, int percent,
                                      const std::string& receivedOfTotal,
                                      const std::string& timeLeft, const std::string& speed,
                                      const std::string& received);
  void SpeedcurlShell_DownloadStart(Member<curlShell>& shell, const std::string& fileName,
                                    const pf::FolderItem& folder);
  void SpeedcurlShell_Completed(Member<curlShell>& shell, const std::string& result, bool verified,
                                double size, const pf::FolderItem& folder);
  void BevelButton2_Open(pf::BevelButton& button);
  void BevelButton2_Action(pf::BevelButton& button);
  void SoceGetHTTPSocket1_Connected(Member<SoceGetHTTPSocket>& socket);
  void SoceGetHTTPSocket1_DownloadError(Member<SoceGetHTTPSocket>& socket, int code,
                                        const std::string& fileName, const std::string& url,
                                        const std::string& headerText, const std::string& reason);
  void SoceGetHTTPSocket1_DownloadInfo(Member<SoceGetHTTPSocket>& socket, double size,
                                       const std::string& fileName, int version,
                                       const std::string& finalURL, const std::string& headerText,
                                       const std::optional<pf::Date>& modifiedDate);
  void SoceGetHTTPSocket1_Get(Member<SoceGetHTTPSocket>& socket, const std::string& request);
  void SoceGetHTTPSocket1_GotData(Member<SoceGetHTTPSocket>& socket, const std::string& chunk);
  void SoceGetHTTPSocket1_Error(Member<SoceGetHTTPSocket>& socket);
  void BevelButton7_Action(pf::BevelButton& button);
  void BevelButton7_Open(pf::BevelButton& button);
  void Separator1_Open(pf::Separator& separator);
  void myHttpSocket1_Error(myHttpSocket& socket);
  void myHttpSocket1_Connected(myHttpSocket& socket);
  void myHttpSocket1_URLkanryou(myHttpSocket& socket, const std::string& page,
                                const std::string& url, const std::string& cookies);
  void AutoDownloadTimer_Action(pf::Timer& timer);
  void RetryTimer_Action(pf::Timer& timer);
  void Timer_Interval_Action(TimerInterval& timer);
  void BackgroundTimer_Action(pf::Timer& timer);
  void WindowCloseTimer_Action(pf::Timer& timer);
  void DisclosureTriangle1_Action(pf::DisclosureTriangle& triangle);
  void BevelButton8_Action(pf::BevelButton& button);
  void SegmentedControl1_Action(pf::SegmentedControl& control, int index);
  void SegmentedControl1_Open(pf::SegmentedControl& control);

 public:
  // ---- Frame: menu items of the menu bar, looked up by name at each call ----------------

  pf::MenuItem* menu_Extra() const;
  pf::MenuItem* menu_apple() const;
  pf::MenuItem* menu_HP() const;
  pf::MenuItem* menu_Window() const;
  pf::MenuItem* menu_WindowClose() const;
  pf::MenuItem* UntitledMenu14() const;
  pf::MenuItem* menu_Scrap() const;
  pf::MenuItem* menu_Errorlog() const;
  pf::MenuItem* menu_logwindow() const;
  pf::MenuItem* menu_ScriptWindow() const;
  pf::MenuItem* menu_DropWindow() const;
  pf::MenuItem* UntitledMenu2() const;
  pf::MenuItem* menu_SaveDLWindowS() const;
  pf::MenuItem* menu_DownloadWindow() const;
  pf::MenuItem* menu_Download() const;
  pf::MenuItem* menu_DLfolderOpen() const;
  pf::MenuItem* menu_Edit() const;
  pf::MenuItem* menu_Preference() const;
  pf::MenuItem* UntitledMenu7() const;
  pf::MenuItem* menu_del() const;
  pf::MenuItem* menu_SelDel() const;
  pf::MenuItem* UntitledMenu8() const;
  pf::MenuItem* menu_ItemInfo() const;
  pf::MenuItem* UntitledMenu9() const;
  pf::MenuItem* menu_All() const;
  pf::MenuItem* UntitledMenu10() const;
  pf::MenuItem* EditClear() const;
  pf::MenuItem* EditPaste() const;
  pf::MenuItem* menu_urlcopy() const;
  pf::MenuItem* EditCopy() const;
  pf::MenuItem* EditCut() const;
  pf::MenuItem* UntitledMenu11() const;
  pf::MenuItem* EditUndo() const;
  pf::MenuItem* UntitledMenu15() const;
  pf::MenuItem* menu_File() const;
  pf::MenuItem* QuorvinQuit() const;
  pf::MenuItem* UntitledMenu13() const;
  pf::MenuItem* menu_CRCListInport() const;
  pf::MenuItem* menu_URLListExport() const;

 protected:
  // ---- Behaviour: window events --------------------------------------------------------

  void Event_Activate() override;
  void Event_EnableMenuItems() override;
  void Event_Resized() override;
  void Event_DropObject(pf::DragItem& item, int action) override;
  void Event_Close() override;
  void Event_Moved() override;
  bool Event_ConstructContextualMenu(pf::MenuItem& base, int x, int y) override;
  bool Event_ContextualMenuAction(pf::MenuItem& chosen) override;

  // ---- Behaviour: menu handlers --------------------------------------------------------

  bool _EditPaste_Action();
  bool _menu_URLListExport_Action();
  bool _menu_SelDel_Action();
  bool _menu_del_Action();
  bool _menu_All_Action();
  bool _menu_urlcopy_Action();
  bool _EditCopy_Action();
  bool _menu_CRCListRead_Action();
  bool _menu_ItemInfo_Action();
  bool _menu_ScriptWindow_Action();

  // ---- The MP_ methods, in declaration order --------------------------------------------
  // Queue & transfer control, set-up, behaviour, item settings and script options are
  // interleaved as the class declares them; the comment names the concern.

 public:
  void MP_Stop();  // queue
  void MP_AddDownloadItem(const std::string& url, const std::string& referer,
                          const std::string& fileName, const std::string& cookies,
                          const std::string& comment) override;  // queue
  void MP_DownloadStart(bool fresh);                             // set-up: the probe
  void MP_ReadDownloadList(const std::string& text, const std::string& referer,
                           bool translateNow) override;  // queue

 protected:
  std::string MP_RefererSet(const std::string& url);                // set-up
  void MP_DLfolderOpen();                                           // queue
  void MP_SegmentDownloadStart(int32_t index, double startOffset);  // set-up
  void MP_SigleDownloadStart(bool fresh, bool useCurl);             // set-up
  void MP_SegmentAllDLcomplete();                                   // queue
  void MP_JointFileSizePrint(int32_t index, double size);           // queue

 public:
  void MP_SegmentJointAllComplete() override;  // queue

 protected:
  std::string MP_SpeedCheck(double received);                              // queue
  std::string MP_RemainTime(double size, double received, int32_t speed);  // queue

 public:
  // `pressed`: the Download button's press, the one start told that nothing is queued.
  void MP_StartPush(bool pressed = false);  // queue
  // A start not asked for by the button (the start timer, a hand-over, a list read): the queue
  // starts only when nothing runs or waits for its retry.
  void MP_AutoStart();  // queue

 protected:
  void MP_SelDelete();                     // queue
  void MP_MemURL(const std::string& url);  // queue
  void MP_Info(const std::string& url, int32_t status, const std::string& sizeText,
               const std::string& fileName, const std::string& headerText);  // queue
  void MP_DownloadSelect(bool immediate);                                    // queue
  bool MP_URLhokan();                                                        // queue
  std::string MP_SameFileName(const std::string& fileName,
                              const pf::FolderItem& folder);  // queue
  pf::FolderItem MP_CreateDirCheck(const pf::FolderItem& folder, const std::string& url,
                                   int32_t mode);  // queue
  void MP_SelectItemInfo();                        // item settings
  std::string MP_ItemChofukuCheck(const std::string& earlier, int32_t n,
                                  const std::string& key);  // item settings
  // Opens a new item settings sheet over this window and has it fill itself.
  void MP_ItemInfoOpen(const std::array<std::string, 25>& merged, bool currentItem,
                       const std::string& key);  // item settings
  void MP_CRCListRead(const std::string& listText, const std::string& separator,
                      bool hashFirst);  // behaviour

 public:
  void MP_ListSave();                                    // behaviour
  void MP_ListRead(const std::string& number) override;  // behaviour

 protected:
  void MP_SaveListDelete();  // behaviour
  std::string MP_URLhenkan(const std::string& url, std::string& fileNames,
                           std::string& referer);  // queue

 public:
  void MP_Browser();  // queue
  void MP_SourceGetThread(const std::string& url, int32_t splitNo, const std::string& scriptName,
                          const std::string& originalURL, const std::string& container,
                          bool headerCheck, const std::string& formText,
                          const std::string& comment) override;  // queue
  void MP_HTTPGet(const std::string& url);                       // queue
  void MP_DownloadSelect2(bool first) override;                  // queue

 protected:
  void MP_TotalCountInfo(bool show);  // queue

 public:
  void MP_BunkatuCheck(bool ticked);                        // queue
  void MP_CookieAppend(const std::string& entry) override;  // behaviour

 protected:
  pf::FolderItem MP_DownloadFolderSelect();  // queue
  // False when the item cannot start: cancelled (the item has ended unless asked not to)
  // or no usable folder.
  bool MP_DownloadFolder(bool giveUpOnCancel = true);  // queue
  void MP_WindowText();                                // behaviour (frame)

 public:
  void MP_BackgrowndMode(const std::string& text);  // behaviour

 protected:
  void MP_Settei1();                                                  // behaviour
  void MP_Settei2();                                                  // behaviour
  void MP_ScriptReadURLTranslation();                                 // script options
  void MP_ScriptURLTranslationOptionSet(const pf::Control& changed);  // script options
  void MP_ScriptURLTranslationPrefRead();                             // script options
  void MP_ScriptURLTranslationPrefWrite();                            // script options
  void MP_ScriptPanelBuild(pf::ListBox& list, int row);
  void MP_ScriptPageEnable();
  ScriptOptionPanel::Members ScriptOptionMembers();

 public:
  void MP_ScriptPanelOpen();        // script options
  void MP_CookieCustomise();        // behaviour
  void MP_CookieReload() override;  // behaviour
  void MP_WindowCookieClear();      // behaviour

  // ---- What the join task needs of the window ---------------------------------------------

  Item JointItem() const override;
  bool IsCurrentJoint(const transfer::FileJointThread& task) const override;
  void RecordEnd(const transfer::FileJointThread& task) override;
  std::optional<pf::FileIdentity> CompletePart(int k) const override;
  void JoinWantsRoom(const transfer::FileJointThread& task) override;
  void RecordEndWithLine(const transfer::FileJointThread& task, const std::string& result,
                         const std::string& url, const std::string& fileName,
                         const std::string& size, const std::string& comment) override;
  void SetVerificationText(const std::string& text) override;
  // Every error-log and history line of the window's queue goes through these two.
  void ErrorLogPrint(const std::string& message) override;
  void Log(const std::string& result, const std::string& url, const std::string& fileName,
           const std::string& size, const std::string& comment) override;

  // ---- What the URL-translation runners and a page-source fetch need of the window -------
  // (DownloadWindowPageSource.cpp; MP_CookieAppend, MP_CookieReload, MP_SourceGetThread,
  // MP_AddDownloadItem and MP_DownloadSelect2 above serve too.)

  void MP_SplitOverOneConnection() override;
  void MP_TickSplitBox() override;
  SoceGetHTTPSocket* MP_SourceSocket(int index) override;
  bool MP_ClaimSourceSocket(std::function<void(SoceGetHTTPSocket&)> grant) override;
  // The window closes: fetches waiting for a socket are dropped, running ones reset.
  void MP_AbortFetches();
  std::vector<std::string>& MP_CookieJar() override { return p_Cookie; }
  void MP_ShowBusy(bool visible) override;
  void MP_SetTitle(const std::string& title) override;
  bool MP_QueueRunning() const override { return p_Run.Runs(); }
  std::string MP_CurrentItemKey() const override;
  void MP_SetCurrentURL(const std::string& url) override;
  void MP_SetCurrentField(int field, const std::string& value) override;
  double MP_ArrivalMark() const override { return LabelCount; }
  void MP_ArrivedSince(double mark, bool currentChanged) override;
  // One URL translation by the loaded scripts; a page fetch it asks for is started.
  QueueHooks::Translation MP_ScriptTranslation(const std::string& url, std::string& fileName,
                                               std::string& referer);

 protected:
  // ---- Queue & transfer control: state and steps of its own ------------------------------

  // The same-name policy of the current item: its own, else the preferences'.
  int MP_SameNamePolicy() const;
  // A translation that also says whether it went on to fetch a page.
  std::string MP_URLhenkan(const std::string& url, std::string& fileNames, std::string& referer,
                           bool* fetchStarted);
  // Counts a retryable failure of the current item; true when it will be tried again
  // (RetryTimer armed, the retry text shown). `reached` is what the try left the item with:
  // only a try that got beyond every earlier one starts the count again, so an item that
  // fails the same way every time runs out of retries.
  bool MP_RetryLater(const std::string& text, double reached = 0);
  // Bytes the file of the single transfer holds now; 0 before the transfer made or opened it.
  double MP_SingleReached() const;
  // The item's own URL as the user handed it over: its record's, which a retry or a start
  // after a stop keeps while the URL field holds where a redirect led. Partial files and
  // segment folders are marked and judged by it.
  std::string MP_ItemURL() const;
  // The item's own URL with its scheme mended as the queue mends it. A transfer started with
  // another URL (where a redirect led) saves under the server's name, and the item's own login
  // goes to this URL's origin only.
  std::string MP_GivenURL() const;
  // The single transfer made or opened `file` for the item (either back end).
  void MP_SingleFileOpened(const pf::FolderItem& file);
  // A single try failed with `code` (`closedShort`: the server closed before the end of a
  // body of known size): true when it is tried again, continuing the file this try wrote.
  bool MP_SingleRetry(int code, const std::string& text, bool closedShort = false);
  // The split's reach: the most bytes each segment file has held, summed.
  double MP_SplitReached();
  // Ends the current item as failed: status text, the error log and the history, then the
  // next item.
  // `failure`: what ended the transfer, where one did.
  void MP_ItemError(const std::string& text, const std::string& fileName,
                    const std::string& logPrefix = "Download Error - ",
                    const transfer::Failure& failure = {});
  // Drops the current item, whose name is taken under "do not download", without a line:
  // the status and the count tell.
  void MP_SkipTakenName();
  // A single transfer's failure `code` is that refusal of a taken name (not a 416): true
  // when the item was dropped so.
  bool MP_SkippedTakenName(int code, const std::string& reason);
  void MP_SegmentRestart(int k, int code, const std::string& text,
                         const transfer::Failure& failure = {});
  // Where a split would give up after a failure with `code`: true when the item goes on over
  // one connection instead (its segment folder gone).
  bool MP_SplitFallBack(int code);
  // The segments and their folder go, and the item goes on over one connection.
  // The item goes on over one connection: the split's transfers end, `kept` runs once their
  // files are closed, and the segments go.
  void MP_SplitToSingle(const pf::FolderItem& segments, const std::function<void()>& kept = {});
  // Ends a split item as failed; the segment files of curl go with it.
  void MP_SplitGiveUp(const std::string& text, const transfer::Failure& failure = {});
  // A segment met another version of the file than the probe's (`judged`): the segments go
  // and the item starts again from the probe, once; a second change goes over one connection.
  // Also a part answered with the whole file: over one connection. True when handled so.
  bool MP_SegmentAnswerChanged(transfer::FileVersion::Judgement judged);
  // The item's SegmentFolder "~" + file name, when it is a folder (never a link).
  pf::FolderItem MP_SegmentFolder() const;
  void MP_SegmentFailed(int k, int code, const std::string& url, const std::string& reason);
  // The planned length of each segment's file, 0 to 4.
  std::array<int64_t, 5> MP_SegmentLengths() const;
  // Segment `k`'s file in the item's own segment folder holds its whole range, whoever wrote
  // it: the segment is complete without a transfer (its report comes on a later turn).
  bool MP_SegmentFileWhole(int k);
  // The disk has no room for the split: the item goes on over one connection from the front
  // of the file it has.
  void MP_SplitWantsRoom();
  // `file` is the item's own, whole (as long as the probe's answer says, of its version): a
  // run killed after its file took its name. The item ends OK without a transfer.
  bool MP_OwnFileWhole(const pf::FolderItem& file);
  // The speed clock: ticks of 1/60 s, never 0.
  static double MP_NowTicks();

  // The item just ended failed. Not the attempt's: it is read once the item has ended.
  bool p_LastItemFailed = false;
  bool p_LastItemSkipped = false;  // the item just ended was skipped: its file exists
  int32_t p_SkippedCount = 0;      // items of this run skipped for that
  int32_t p_BatchDepth = 0;        // URL batches being read
  // The run's tries: its URL, the file's version, the logins and own cookies of each origin it
  // meets, retries, the partial a retry goes on with, the move to one connection and the
  // segments of the run going (ItemAttempt.h).
  ItemAttempt& p_Attempt = p_Run.Attempt();
  // The item the run holds starts (a first try, a retry, a restart): the field shows it as
  // given, and the history and the record keep that URL.
  void MP_TakeRunItem();
  // The one place that sets the URL field's state: it takes typing only in the phases that let
  // it, and while a saved list is read it is disabled as well.
  void MP_FieldFollowsRun();
  pf::Lifetime p_SegmentRestarts;   // planned restarts and checks; renewed by MP_Stop
  double p_ProgressShownTicks = 0;  // when the segment progress was last shown
  Item p_JointItem;                 // what the join works on, copied for it

  // ---- Behaviour: state and steps of its own ------------------------------------------------

  // The items of `keys` have left the queue (ended, or removed by the user): they leave the
  // list on disk at once, through the end journal, and the list is saved again soon.
  void MP_ListItemsLeft(const std::vector<std::string>& keys);
  // The journal's part of it: true once they are journaled; else the list is written whole
  // (at once, or in slices when they are too many for a journal).
  bool MP_ListEndsRecorded(const std::vector<std::string>& keys,
                           const ListEndJournal::EndLine* line = nullptr);
  // The items of the batch just read (the keys made after `from`) have come: they go to the
  // list on disk at once, before the batch's sender is let go.
  // `held` names the held batch they were, if they were one: it waits no more. `changed` names
  // an item whose line changed with them (translated at its start): in the same append.
  void MP_ListArrived(double from, const std::string& held = {}, const std::string& changed = {});
  // The journal's part of it: on disk, synced, in the list's journal; else the list is written
  // whole at once (not while it is read).
  void MP_ListArrivalsRecorded(const std::vector<ListEndJournal::Arrival>& arrivals);
  // The current item has ended: recorded in the list on disk (once) before its end is told
  // (the history's line, the file's mark): no kill after that brings it back.
  void MP_RecordEnd();
  // The same with what its history line will say: a kill before the line is written has the
  // next start write it, once.
  void MP_RecordEnd(const std::string& result, const std::string& url, const std::string& fileName,
                    const std::string& size, const std::string& comment);
  // Writes a history line; the line of the recorded end is in the journal before it and
  // marked told after it.
  void MP_ListTell(const std::string& result, const std::string& url, const std::string& fileName,
                   const std::string& size, const std::string& comment);
  // The lines of the ends the list read held untold are written, once.
  void MP_ListTellUntold();
  // A save with turns of the loop on a later turn; one under way is followed by another.
  void MP_ListSaveInSlices();
  // Saves the list again once the queue has moved on, at most once a second, or as long as a
  // long list's save takes; the end journal holds what ended meanwhile.
  void MP_ListResaveSoon();
  // The save; with `giveTurns` a long list gives the loop its turns while it is written, and
  // a save made meanwhile takes its place.
  void MP_ListWrite(bool giveTurns);
  void MP_ListRestore(const std::string& number);
  // Reads the list's file whole and parses it; while reading (not finishing), places and
  // shows the window once the first slice is read and gives the loop its turns. `read` is
  // the read's generation: it gives up (false) once the window has closed or a close has
  // finished the read itself.
  bool MP_ListLoad(SavedWindowList& list, std::vector<std::string_view>& queueLines, uint64_t read);
  // Applies a read list whose queue lines are `queueLines`, with turns as MP_ListLoad.
  bool MP_ListApply(const SavedWindowList& list, const std::vector<std::string_view>& queueLines,
                    uint64_t read);
  // The window's place, size and option boxes of a list.
  void MP_ListPlace(const SavedWindowList& list);
  // One turn of the loop for read `read`; false when the read is to give up.
  bool MP_ListTurn(uint64_t read);
  // Shows how far the read has got, `done` from 0 to 1, in the item count's place.
  void MP_ListProgress(double done);
  // The list is in place: what came meanwhile runs, in the order it came.
  void MP_ListReadEnd();
  // A close while the list is read: the rest is read and applied at once, so that the
  // close's save holds the whole queue and what came meanwhile.
  void MP_ListFinishNow();
  // The queue list is seen when the window is expanded and no list is being read.
  void MP_ListShow();
  // A saved list is being read into the window: the queue list is neither seen nor edited.
  bool MP_ListBeingRead() const;
  // While a list is read, `step` waits and runs once the list is in place: true then.
  bool MP_AfterListRead(std::function<void()> step);
  // Delete All, of the menu bar and of the list's menu.
  void MP_DeleteAll();
  // Stores the non-empty fields of one item line; answers its key.
  std::string MP_ListStoreLine(std::string_view line);

  pf::Lifetime p_ListResave;         // a planned re-save; renewed by every save and delete
  bool p_ListResavePending = false;  // a re-save is planned
  double p_ListSavedAt = 0;          // microseconds at the last save
  double p_ListSaveMs = 0;           // what the last save took
  bool p_ListSaveAgain = false;      // items left unjournaled while a save was under way
  std::string p_BatchRead;           // the held batch about to be read
  // The saved list: its number, its file, its read and what waits for it.
  SavedListFile p_SavedList;
  // What a URL batch passes first: the bound, and the wait for the list.
  WindowIntake p_Intake{p_SavedList};

  // Text dropped on the queue or cookie list goes to the queue unless it is our own rows.
  void MP_ListDrop(pf::DragItem& item);
  // Clears p_DragCheck when a drag of the list's rows ends, wherever it ended.
  void MP_WatchRowDrag(SelListBox& list);
  std::vector<std::string> MP_AllQueueKeys() const;
  // Drops the records of removed queue rows.
  void MP_DropQueueRows(const std::vector<std::string>& keys);
  // The window menu commands go to: the first window, or the one behind the drop window.
  bool MP_IsFrontWindow() const;
  // A dropped URL list: each line to the intake.
  void MP_URLListFileRead(const std::string& text);
  // Applies a file's text as a hash list; false when it is none.
  bool MP_HashListApply(const std::string& fileText);
  void MP_QuickMenuRows(pf::BevelButton& button);
  // Performs quick-menu row `row` (-1: none).
  void MP_QuickMenu(int row);
  bool p_HistoryChanging = false;  // the history handler is changing the popup itself

 private:
  pf::Ref<DownloadWindow> Self();

  // Switches the bottom lock of the controls that follow the window's bottom edge.
  void SetBottomLocks(bool on);

  // Set-up helpers.
  TransferSetup CurrentItemSetup() const;
  void SetHeaderSlots(bool& check, std::array<bool, 8>& use,
                      std::array<std::string, 8>& header) const;
  // The current item's logins, made when none was (a start outside the queue's road).
  std::shared_ptr<const http::AttemptLogins> MP_AttemptLogins();
  // A request to `url` of the current try: its login, its cookies and where later hops ask.
  void SetLogins(transfer::RequestSettings& request, const std::string& url);
  void SetLogins(transfer::RequestSettings& request, const std::string& url,
                 const std::shared_ptr<const http::AttemptLogins>& logins) const;
  // The curl branches: what the single and the segment shells take alike from the item.
  void CurlSetup(curlShell& shell, const TransferSetup& item, const std::string& url);
  void CurlSingleStart(const TransferSetup& item, const std::string& url,
                       const std::string& proxyHost, int proxyPort, const std::string& referer);
  void CurlSegmentStart(int32_t index, double startOffset, const TransferSetup& item,
                        const std::string& url, const std::string& proxyHost, int proxyPort,
                        const std::string& referer);
  // The closing steps of a set-up whose start has not been overtaken by a handler.
  void MarkRunning(uint64_t generation);
  uint64_t setupGeneration_ = 0;  // bumped by every set-up that starts an object

  // Rows of the control tables that repeat.
  void AddPopupOption(int i);
  void AddLabelOption(int i);
  void AddFieldOption(int i);
  void AddCheckOption(int i);

  // The non-visual members, each made and wired in its place of the creation order.
  void MakeSegmentSockets();
  void MakeProbeAndSingleSockets();
  void MakeSegmentCheckTimer();
  void MakeInformationSocket();
  void MakeShells();
  void MakeSourcePool();
  void MakeLinkImport();
  void MakeAutoDownloadTimer();
  void MakeRetryAndIntervalTimers();
  void MakeLastTimers();
};
