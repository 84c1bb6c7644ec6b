// The queue driver: start and stop, the step to the next item, and the start of an item.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "app/BundleResources.h"
#include "app/FileActions.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/SavedWindowList.h"
#include "downloadwindow/SchemeRepair.h"
#include "downloadwindow/TransferSetup.h"
#include "http/Url.h"
#include "platform/text/Bytes.h"
#include "platform/text/Fields.h"
#include "platform/text/Numbers.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/curlShell.h"

namespace {

void EndSound() {
  if (myglobal::Pref.CompleteSound != 1) return;
  if (auto sound = Bundle::endbeep()) sound->Play();
}

}  // namespace

void DownloadWindow::MP_StartPush(bool pressed) {
  // The queue starts once its list is read, however often it was asked for meanwhile.
  if (MP_ListBeingRead()) {
    p_SavedList.AskStart();
    return;
  }
  // The button stops what runs or waits (MP_AutoStart starts only an idle queue).
  const ItemRun::StartAnswer answer = p_Run.OnStart(true);
  p_itijiBunkatsuDLStop = false;
  RetryTimer->SetMode(pf::Timer::kOff);
  Timer_Interval->SetMode(pf::Timer::kOff);
  MP_TotalCountInfo(false);
  if (answer == ItemRun::StartAnswer::Stop || PushButton1->Caption() == "中止") {
    StaticText4->SetText("中止");
    PushButton1->SetCaption("ダウンロード");
    // The stopped item stays the field's as it was handed over, not where a redirect led.
    const bool shown = p_Run.Holds(p_StageIndex) && !EditField1->Text().empty();
    MP_Stop();
    p_Run.Enter(ItemRun::Phase::Idle);
    if (shown) EditField1->SetText(p_Run.URL());
    return;
  }
  // A start anew: the field's URL is the item's, whatever it was before.
  p_Run.Forget();
  p_SkippedCount = 0;
  MP_ListSave();
  // A press with an empty URL field and an empty queue is told; an automatic start or an
  // empty batch from outside that finds nothing is not.
  if (pressed && EditField1->Text().empty() && ListBox1->ListCount() == 0) {
    StaticText4->SetText("ダウンロードエラー");
    EndSound();
    if (myglobal::Pref.CompleteFolderOpen == 1) MP_DLfolderOpen();
    return;
  }
  MP_DownloadSelect(true);
}

void DownloadWindow::MP_Stop() {
  DownloadSocket1->MP_Initialize();
  curlShell1->MP_Initialize();
  InfoDownloadSocket1->MP_Initialize();
  InfoDownloadSocket2->MP_Initialize();
  ProgressBar1->SetVisible(false);
  ProgressBar1->SetMaximum(0);
  p_Run.EndRun();
  p_FileName.clear();
  p_FileSize = 0;
  p_SpeedTicks = 0;
  p_AllSpeedSize = 0;
  p_AllSpeedResumeSize = 0;
  p_CRC.clear();
  p_BunkatsuMaeKakunin = false;
  p_BunkatsumaeHash.clear();
  p_ModifiedDate.reset();
  p_AddresshenkanStartCheck = false;
  if (myglobal::Pref.WindowCookieClear == 1) MP_WindowCookieClear();
  for (int i = 0; i < 5; ++i) {
    SpeedDownloadSocket1(i).MP_Initialize();
    SpeedcurlShell(i).MP_Initialize();
    p_Segment[i] = 0;
    p_DownloadSize[i] = 0;
    p_SpeedResumeSize[i] = 0;
    ProgressBar2(i).SetVisible(false);
    ProgressBar2(i).SetMaximum(0);
  }
  p_Attempt.NewRun();
  // A restart planned for a segment of this item must not reach the next one.
  p_SegmentRestarts.Renew();
  p_Run.Single().complete = false;
  // The join keeps its own copies and finds itself let go of.
  p_FileJointThread.reset();
  p_DownloadFolder = pf::FolderItem();
  p_SegmentDownloadFolder = pf::FolderItem();
  SegmentCheckTimer->SetMode(pf::Timer::kOff);
  p_SegmentCheckTimerCount = 0;
  p_Comment.clear();
  p_Run.Single().target = pf::FolderItem();
}

void DownloadWindow::MP_DownloadSelect(bool immediate) {
  MP_Stop();
  // Called on to move on with the field emptied, the current item has ended: each road that
  // tells an end has recorded it first, and any other is recorded here.
  if (!immediate && EditField1->Text().empty()) MP_RecordEnd();
  if (!immediate) {
    // Another item: its tries, logins and end are its own.
    p_Run.Forget();
    if (ListBox1->ListCount() == 0) {
      p_itijiBunkatsuDLStop = false;
      // A failed or skipped last item keeps its text in view.
      if (!p_LastItemFailed && !p_LastItemSkipped) StaticText4->SetText("ダウンロード完了");
      EditField1->SetText("");
      ItemStore::RemoveRecord(*p_ListInfo, p_StageIndex);
      EndSound();
      if (myglobal::Pref.CompleteFolderOpen == 1) MP_DLfolderOpen();
      MP_SaveListDelete();
      if (myglobal::Pref.AppLaunch == 1) myglobal::MG_AppLaunch(myglobal::Pref.AppLaunchPath);
      MP_TotalCountInfo(false);
      PushButton1->SetCaption("ダウンロード");
      if (myglobal::Pref.DLendWindowClose == 1) WindowCloseTimer->SetMode(pf::Timer::kSingle);
      return;
    }
    StaticText4->SetText("ダウンロード中");
  }
  // Nothing to start (an empty field and an empty queue): nothing failed, and nothing is told.
  if (!MP_URLhokan()) return;
  p_LastItemFailed = false;
  p_LastItemSkipped = false;
  StaticText1->SetText("");
  p_Run.Enter(ItemRun::Phase::Starting);
  MP_TotalCountInfo(false);
  if (immediate) {
    MP_DownloadSelect2(true);
    return;
  }
  MP_ListResaveSoon();
  StaticText4->SetText("次のダウンロード待ち");
  Timer_Interval->FirstCheck = false;
  Timer_Interval->SetMode(pf::Timer::kOff);
  // Seconds as typed: past the longest period a timer takes, the wait is that longest one.
  const int64_t ms = static_cast<int64_t>(myglobal::Pref.DownloadInterval) * 1000;
  Timer_Interval->SetPeriod(
      static_cast<int>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max())));
  Timer_Interval->SetMode(pf::Timer::kSingle);
}

void DownloadWindow::MP_DownloadSelect2(bool immediate) {
  if (!MP_URLhokan()) {
    MP_DownloadSelect(false);
    return;
  }
  // A page fetch of the translation comes back here with its URL in the field: the item is
  // taken only on the way in.
  if (!p_AddresshenkanStartCheck) MP_TakeRunItem();
  const prefa& pref = myglobal::Pref;
  if (pref.URLTranslation == 1 && pref.URLTranslationTiming == 1) {
    std::string fileNames = p_ListInfo->Lookup(ItemStore::Key(p_StageIndex, 20), std::string());
    std::string referer;
    bool fetchStarted = false;
    const std::string result = MP_URLhenkan(EditField1->Text(), fileNames, referer, &fetchStarted);
    p_AddresshenkanStartCheck = !p_AddresshenkanStartCheck;
    if (result.empty()) {
      // A page fetch re-enters here with its URL once it is done.
      if (fetchStarted && p_AddresshenkanStartCheck) return;
      // Nothing came of the translation: the item is skipped, not left waiting.
      MP_ItemError("アドレス変換失敗", fileNames, "Download Error -  ");
      return;
    }
    if (p_AddresshenkanStartCheck) {
      // What the translation changed and added is on disk before the item starts.
      const double from = LabelCount;
      const std::string before = SavedWindowList::ItemLine(*p_ListInfo, p_StageIndex);
      std::string first = pf::NthFieldB(result, "\r", 1);
      first = pf::ReplaceAllB(pf::ReplaceAllB(first, "\n", ""), "\r", "");
      EditField1->SetText(first);
      p_ListInfo->Value(ItemStore::Key(p_StageIndex, 0), first);
      if (!referer.empty()) {
        p_ListInfo->Value(ItemStore::Key(p_StageIndex, 7), pf::NthFieldB(referer, "\r", 1));
      }
      if (!fileNames.empty()) {
        p_ListInfo->Value(ItemStore::Key(p_StageIndex, 20), pf::NthFieldB(fileNames, "\r", 1));
      }
      const int64_t parts = pf::CountFieldsB(result, "\r");
      for (int64_t i = 2; i <= parts; ++i) {
        MP_AddDownloadItem(pf::NthFieldB(result, "\r", i), referer,
                           pf::NthFieldB(fileNames, "\r", i), "", "");
      }
      const bool changed = SavedWindowList::ItemLine(*p_ListInfo, p_StageIndex) != before;
      if (changed || LabelCount > from)
        MP_ListArrived(from, {}, changed ? p_StageIndex : std::string());
    }
  }
  MP_TotalCountInfo(false);
  MP_MemURL(p_Run.URL());
  if (!MP_DownloadFolder()) return;  // cancelled: the item has ended already
  // The try's URL and logins, from the item's URL as it now stands (after any translation).
  p_Attempt.Begin(MP_ItemURL());
  p_Attempt.SetLogins(
      std::make_shared<const http::AttemptLogins>(CurrentItemSetup().Logins(MP_GivenURL())));
  const std::string url = EditField1->Text();
  const std::string post = p_ListInfo->Lookup(ItemStore::Key(p_StageIndex, 23), std::string());
  if (pf::StartsWithText(url, "ftp://")) {
    MP_SigleDownloadStart(immediate, true);
  } else if (pf::StartsWithText(url, "mms://")) {
    // Nothing fetches this scheme: the item waits for the button.
  } else if (!post.empty() || p_bunkatuDL == 1) {
    MP_SigleDownloadStart(immediate, CheckBox2->Value());
  } else if (p_itijiBunkatsuDLStop || p_Attempt.Fallback().Taken()) {
    // A split that got nowhere is not tried again for the same item.
    p_itijiBunkatsuDLStop = false;
    MP_SigleDownloadStart(immediate, CheckBox2->Value());
  } else {
    MP_DownloadStart(immediate);
  }
}

void DownloadWindow::MP_BunkatuCheck(bool ticked) {
  p_bunkatuDL = ticked ? 0 : 1;
}

bool DownloadWindow::MP_RetryLater(const std::string& text, double reached) {
  if (p_Attempt.Retry(reached, myglobal::Pref.Retry)) {
    StaticText4->SetText(text + " /リトライ" + pf::Str(p_Attempt.RetryCount()) + "/" +
                         pf::Str(myglobal::Pref.Retry));
    RetryTimer->SetPeriod(myglobal::Pref.ReTryTimerTicks);
    RetryTimer->SetMode(pf::Timer::kSingle);
    // The wait is the item's: the field shows it as given and takes no other URL.
    p_Run.Enter(ItemRun::Phase::RetryWait);
    if (p_Run.Holds(p_StageIndex)) EditField1->SetText(p_Run.URL());
    return true;
  }
  RetryTimer->SetMode(pf::Timer::kOff);
  return false;
}

double DownloadWindow::MP_SingleReached() const {
  const pf::FolderItem& target = p_Run.Single().target;
  if (target.IsNil() || target.IsLink() || !target.Exists()) return 0;
  return static_cast<double>(target.Length());
}

void DownloadWindow::MP_TakeRunItem() {
  if (p_Run.Holds(p_StageIndex)) {
    // A retry, or a start again from the probe: the item as it was handed over, not the field,
    // which held where a redirect led.
    if (!p_Run.URL().empty()) EditField1->SetText(p_Run.URL());
  } else {
    // What the field holds as the item starts anew is its URL: the record follows an edit.
    const std::string url = EditField1->Text();
    const std::string record = ItemStore::Key(p_StageIndex, 0);
    if (p_ListInfo && !url.empty() && p_ListInfo->HasKey(record) &&
        p_ListInfo->Value(record) != url)
      p_ListInfo->Value(record, url);
    p_Run.Take(p_StageIndex, url);
  }
}

void DownloadWindow::MP_FieldFollowsRun() {
  if (!EditField1.Exists()) return;
  // While a list is read the field shows it takes nothing: keys would go nowhere.
  const bool reading = p_SavedList.Reading();
  EditField1->SetEnabled(!reading);
  EditField1->SetReadOnly(reading || !p_Run.FieldTakesTyping());
}

std::string DownloadWindow::MP_ItemURL() const {
  // Once the item's first try began, its URL is the one that try began with: a retry finds in
  // the field, and through a translation of the field in the record, where a redirect led.
  if (!p_Attempt.URL().empty()) return p_Attempt.URL();
  const std::string stored =
      p_ListInfo ? p_ListInfo->Lookup(ItemStore::Key(p_StageIndex, 0), std::string()) : "";
  return !stored.empty() ? stored : p_Run.URL();
}

std::string DownloadWindow::MP_GivenURL() const {
  return RepairScheme(MP_ItemURL());
}

void DownloadWindow::MP_SingleFileOpened(const pf::FolderItem& file) {
  p_Run.Single().target = file;
}

bool DownloadWindow::MP_SingleRetry(int code, const std::string& text, bool closedShort) {
  // What the try reached is what it wrote into the file it made or opened itself: an old
  // file of the name that it never wrote to is neither its reach nor a file to go on with.
  const double reached = MP_SingleReached();
  // A connection lost once the body had begun is retried as a close before the end is.
  const bool retried =
      closedShort || code == 8 || code == 9 || code == 11 || (code == 17 && reached > 0);
  if (!retried || !MP_RetryLater(text, reached)) return false;
  if (reached > 0) p_Attempt.CutShort(text);
  if (!p_Run.Single().target.IsNil()) p_Attempt.KeepPartial(p_Run.Single().target.Name());
  MP_Stop();
  return true;
}

void DownloadWindow::MP_ItemError(const std::string& given, const std::string& fileName,
                                  const std::string& logPrefix, const transfer::Failure& failure) {
  // A resume refused after this item's body was cut short: the cut is what ended it, and the
  // part stays for a later resume. So also when the refusal calls the part complete: the
  // answer that was cut had announced more (a length that was no file's, or another file).
  static const std::string complete =
      DownloadErrorText(transfer::ToInt(transfer::DownloadErrorCode::SameFile), "");
  const std::string text =
      (failure.RangeRefused() || given == complete) && !p_Attempt.ShortCause().empty()
          ? p_Attempt.ShortCause()
          : given;
  const std::string url = p_Run.URL();
  const std::string comment = p_Comment;
  MP_RecordEnd("Error " + text, url, fileName, "", comment);
  StaticText4->SetText(text);
  // Every reader of the line (the log window, a tool echoing it) gets it without a password.
  ErrorLogPrint(logPrefix + http::RemoveUserInfo(url) + "    " + text);
  Log("Error " + text, url, fileName, "", comment);
  MP_Stop();
  EditField1->SetText("");
  p_LastItemFailed = true;
  MP_DownloadSelect(false);
}

void DownloadWindow::MP_AutoStart() {
  // The start timer or a hand-over finds a running or waiting item going on, and what came
  // with it queued behind it.
  if (p_Run.OnStart(false) == ItemRun::StartAnswer::Start) MP_StartPush();
}

void DownloadWindow::AutoDownloadTimer_Action(pf::Timer&) {
  if (!p_Run.Runs()) MP_AutoStart();
}

void DownloadWindow::RetryTimer_Action(pf::Timer&) {
  RetryTimer->SetMode(pf::Timer::kOff);
  // Only the waiting item's retry: a stop or the next item has ended the wait.
  if (!p_Run.RetryDue()) return;
  p_Run.Enter(ItemRun::Phase::Starting);
  MP_DownloadSelect(true);
}

void DownloadWindow::Timer_Interval_Action(TimerInterval& timer) {
  MP_DownloadSelect2(timer.FirstCheck);
}

void DownloadWindow::BackgroundTimer_Action(pf::Timer& timer) {
  // A batch that is still being read may yet bring the URL; the window waits for it.
  if (p_BatchDepth > 0) {
    timer.SetMode(pf::Timer::kSingle);
    return;
  }
  p_BackgroundMode = false;
  EditField1->SetText("");
  ListBox1->DeleteAllRows();
  MP_Stop();  // nothing may report to a closed window
  CloseOnItsOwn();
}

void DownloadWindow::WindowCloseTimer_Action(pf::Timer&) {
  CloseOnItsOwn();
}
