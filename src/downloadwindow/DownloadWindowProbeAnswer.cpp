// The probe's answer: range check, target folder, same-name policy and the split decision.
#include <optional>
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "downloadwindow/PreSplitCheck.h"
#include "downloadwindow/SegmentPlan.h"
#include "http/SafeName.h"
#include "platform/text/MD5.h"
#include "platform/text/Numbers.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/PartialMark.h"
#include "transfer/SegmentFolder.h"

int DownloadWindow::MP_SameNamePolicy() const {
  const std::string key = ItemStore::Key(p_StageIndex, 22);
  if (p_ListInfo->HasKey(key)) return pf::ValInt32(p_ListInfo->Value(key));
  return myglobal::Pref.SameFileName;
}

void DownloadWindow::MP_SkipTakenName() {
  MP_RecordEnd();
  StaticText4->SetText(
      DownloadErrorText(transfer::ToInt(transfer::DownloadErrorCode::SameFile), ""));
  p_LastItemSkipped = true;
  ++p_SkippedCount;
  MP_SegmentJointAllComplete();
}

bool DownloadWindow::MP_SkippedTakenName(int code, const std::string& reason) {
  // A 416 comes with its status as the reason; the refusal of a name has none.
  if (code != transfer::ToInt(transfer::DownloadErrorCode::SameFile) || !reason.empty() ||
      MP_SameNamePolicy() != 1)
    return false;
  MP_SkipTakenName();
  return true;
}

void DownloadWindow::InfoDownloadSocket1_DownloadInfo(InfoDownloadSocket&, double size,
                                                      const std::string& fileName, int version,
                                                      const std::string& finalURL,
                                                      const std::string& headerText,
                                                      const std::optional<pf::Date>& date) {
  if (date) p_ModifiedDate = date;
  // Every segment asks for this version and is judged by it.
  p_Attempt.SawVersion(InfoDownloadSocket1->Version);
  p_Attempt.KeepCarried(InfoDownloadSocket1->TakeCarried());
  int v = version;
  if (myglobal::Pref.BunkatsuMaeCheck == 1 && v == 1) {
    if (p_BunkatsuMaeKakunin) {
      // The answer to the probe from byte 10240: only the exact part lets the item split,
      // whatever body bytes the first reads happened to carry.
      if (!PreSplitCheck::RangeHonoured(headerText, p_FileSize)) v = 0;
      p_BunkatsuMaeKakunin = false;
      p_BunkatsumaeHash.clear();
    } else {
      p_FileSize = size;
      if (size > SegmentPlan::kMinimumSplitSize) {
        p_BunkatsuMaeKakunin = true;
        p_BunkatsumaeHash = pf::EncodeHex(pf::MD5(PreSplitCheck::BodySample(headerText)));
        const std::string nameKey = ItemStore::Key(p_StageIndex, 20);
        if (p_ListInfo->HasKey(nameKey)) p_ListInfo->Value(nameKey, fileName);
        MP_DownloadStart(false);
        return;
      }
    }
  } else {
    p_FileSize = size;
  }

  const std::string modeKey = ItemStore::Key(p_StageIndex, 19);
  const int mode = p_ListInfo->HasKey(modeKey) ? pf::ValInt32(p_ListInfo->Value(modeKey))
                                               : myglobal::Pref.DirectoryDownload;
  const pf::FolderItem target = MP_CreateDirCheck(p_DownloadFolder, finalURL, mode);
  if (target.IsNil()) {
    MP_SegmentJointAllComplete();
    return;
  }
  // A name from the server stays one entry of the target folder.
  const std::string name = http::SafePathComponent(fileName);
  const pf::FolderItem existing = name.empty() ? pf::FolderItem() : target.Child(name);
  const bool taken = !existing.IsNil() && existing.Exists();
  bool single = name.empty();
  const int policy = MP_SameNamePolicy();
  // The item's own partial file goes on over one connection unless it is to be overwritten:
  // after a short body the window knows it; after a restart its mark names the item's URL,
  // never where a redirect led (the policies that number a taken name look for it under the
  // numbered names too).
  const std::string itemURL = MP_ItemURL();
  // Looked up once: the search may read up to 9 999 names.
  std::optional<transfer::PartialMark::Numbered> numbered;
  const auto numberedName = [&]() -> const transfer::PartialMark::Numbered& {
    if (!numbered) numbered = transfer::PartialMark::NumberedName(target, name, itemURL);
    return *numbered;
  };
  const bool ownPartial = !p_Attempt.ResumePartialName().empty() ||
                          (taken && policy != 2 &&
                           (transfer::PartialMark::Owns(existing, itemURL) ||
                            ((policy == 0 || policy == 3) && numberedName().own)));
  if (ownPartial) single = true;
  if (ownPartial && taken && MP_OwnFileWhole(existing)) return;
  switch (ownPartial ? -1 : policy) {
    case 1:
      if (taken) {
        MP_SkipTakenName();
        return;
      }
      p_FileName = name;
      break;
    case 2:
      // The old file stays until new data for it arrives: the single socket replaces it at
      // its first write, while a join never replaces a file.
      p_FileName = name;
      if (taken) single = true;
      break;
    case 3:
      p_FileName = taken ? numberedName().name : name;
      if (p_FileName.empty()) {  // every number is taken
        MP_ItemError(DownloadErrorText(transfer::ToInt(transfer::DownloadErrorCode::SameFile), ""),
                     name);
        return;
      }
      break;
    default:
      // A file as long as the server's under the name: fetched before, and not again.
      if (policy == 0 && !ownPartial && taken && !existing.IsLink() && !existing.Directory() &&
          p_FileSize > 0 && static_cast<double>(existing.Length()) == p_FileSize) {
        MP_ItemError(DownloadErrorText(transfer::ToInt(transfer::DownloadErrorCode::SameFile), ""),
                     name);
        return;
      }
      p_FileName = name;
      break;
  }
  // Segment files are continued only in this item's own segment folder, and only while the
  // file is the version they came from: one that another download left is kept as it is, and
  // this item goes over one connection. The give-up finds the folder claimed here even when no
  // segment has started.
  if (!single && p_FileSize > 0 && v == 1 && p_FileSize > SegmentPlan::kMinimumSplitSize) {
    if (transfer::PartialMark::ClaimFolder(transfer::SegmentFolder(target, p_FileName), itemURL,
                                           p_Attempt.Version().Text()))
      p_SegmentDownloadFolder = target;
    else
      single = true;
  }
  EditField1->SetText(finalURL);
  InfoDownloadSocket1->MP_Initialize();
  if (single || !(p_FileSize > 0 && v == 1 && p_FileSize > SegmentPlan::kMinimumSplitSize)) {
    MP_SigleDownloadStart(false, CheckBox2->Value());
    return;
  }
  StaticText5->SetText(p_FileName);
  const std::string hashKey = ItemStore::Key(p_StageIndex, 17);
  if (p_ListInfo->HasKey(hashKey)) p_CRC = p_ListInfo->Value(hashKey);
  ProgressBar1->SetMaximum(100);
  ProgressBar1->SetValue(0);
  for (int k = 0; k < 5; ++k) {
    ProgressBar2(k).SetMaximum(100);
    ProgressBar2(k).SetValue(0);
  }
  const SegmentPlan plan = SegmentPlan::Make(static_cast<int64_t>(p_FileSize));
  for (int k = 0; k < 5; ++k) p_Segment[k] = static_cast<double>(plan.count[k]);
  for (int k = 0; k < 5; ++k) {
    MP_SegmentDownloadStart(k, static_cast<double>(plan.start[k]));
    if (!p_Run.Runs()) return;  // a start failure ended the item
  }
}

void DownloadWindow::InfoDownloadSocket1_DownloadError(InfoDownloadSocket&, int code,
                                                       const std::string& fileName,
                                                       const std::string&, const std::string&,
                                                       const std::string& reason) {
  const std::string text = DownloadErrorText(code, reason);
  // The range test refused (a 416 from a server that cannot serve parts of this answer): the
  // item goes over one connection, where a cut body ends as what it is.
  const transfer::Failure failure = InfoDownloadSocket1->LastFailure();
  if (failure.RangeRefused() && p_BunkatsuMaeKakunin && !p_itijiBunkatsuDLStop) {
    p_itijiBunkatsuDLStop = true;
    MP_DownloadSelect(true);
    return;
  }
  if (code == 8 || code == 9 || code == 11) {
    if (code == 8 && !p_itijiBunkatsuDLStop) {
      // Some servers refuse the probe but not the download itself.
      p_itijiBunkatsuDLStop = true;
      MP_DownloadSelect(true);
      return;
    }
    if (MP_RetryLater(text)) return;
  }
  MP_ItemError(text, fileName, "Download Error - ", failure);
}
