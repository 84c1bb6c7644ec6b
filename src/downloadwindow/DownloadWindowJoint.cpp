// The end of a split download: segment progress, the size check and the hand-off to the join.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/LogModule.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ProgressText.h"
#include "downloadwindow/SegmentPlan.h"
#include "http/Url.h"
#include "platform/core/Post.h"
#include "platform/text/Numbers.h"
#include "transfer/PartialMark.h"
#include "transfer/SegmentFolder.h"

void DownloadWindow::MP_JointFileSizePrint(int32_t index, double bytes) {
  p_DownloadSize[index] = bytes;
  // Five sockets report every block: the display follows a few times a second, and at the
  // end of each segment.
  const double now = MP_NowTicks();
  if (now - p_ProgressShownTicks < 15 && bytes < p_Segment[index]) return;
  p_ProgressShownTicks = now;
  double received = 0;
  for (int i = 0; i < 5; ++i) received += p_DownloadSize[i];
  const std::string speed = MP_SpeedCheck(received);
  const std::string remaining =
      MP_RemainTime(p_FileSize, received, static_cast<int32_t>(pf::Val(speed)));
  StaticText4->SetText(ProgressText::ProgressStatusLine(remaining, speed, received, p_FileSize));
  if (p_FileSize > -1) {
    ProgressBar1->SetValue(ProgressText::Percent(received, p_FileSize));
    for (int i = 0; i < 5; ++i) {
      ProgressBar2(i).SetValue(ProgressText::Percent(p_DownloadSize[i], p_Segment[i]));
    }
  }
}

bool DownloadWindow::MP_OwnFileWhole(const pf::FolderItem& file) {
  if (file.IsNil() || file.IsLink() || file.Directory() || p_FileSize <= 0) return false;
  const std::string version = p_Attempt.Version().Text();
  const auto mark = transfer::PartialMark::Read(file, MP_ItemURL());
  // Only a mark that names the version and vouches for every byte: an older mark or a
  // partial of another version is resumed or fetched again as before.
  if (!mark || version.empty() || mark->validator.empty() ||
      !transfer::FileVersion::SameText(mark->validator, version))
    return false;
  const int64_t length = file.Length();
  if (static_cast<double>(length) != p_FileSize ||
      (mark->plainBytes >= 0 && mark->plainBytes != length))
    return false;
  const std::string url = p_Run.URL();
  const std::string comment = p_Comment;
  const std::string size = ProgressText::KilobyteText(static_cast<double>(length));
  MP_RecordEnd("OK", url, file.Name(), size, comment);
  transfer::PartialMark::Clear(file);
  if (myglobal::Pref.FileComment == 1) file.SetComment(http::RemoveUserInfo(url));
  Log("OK", url, file.Name(), size, comment);
  InfoDownloadSocket1->MP_Initialize();
  MP_SegmentJointAllComplete();
  return true;
}

std::array<int64_t, 5> DownloadWindow::MP_SegmentLengths() const {
  std::array<int64_t, 5> lengths{};
  for (int k = 0; k < 5; ++k)
    lengths[k] = SegmentPlan::ExpectedLength(k, static_cast<int64_t>(p_Segment[k]));
  return lengths;
}

void DownloadWindow::MP_SegmentAllDLcomplete() {
  // The join begins with the first part complete and takes each part in as soon as it and
  // every one before it are: at the last byte little is left to append.
  if (!p_FileJointThread) {
    if (p_SegmentDownloadFolder.IsNil()) {
      MP_Stop();
      StaticText4->SetText("セグメント結合エラー");
      return;
    }
    auto task = std::make_shared<transfer::FileJointThread>();
    task->p_DownloadWindow =
        std::shared_ptr<transfer::SegmentJointWindow>(shared_from_this(), this);
    task->p_CRC = p_CRC;
    task->p_FileName = p_FileName;
    task->p_OriginalURL = p_Run.URL();
    task->p_Version = p_Attempt.Version().Text();
    const pf::FolderItem seg = transfer::SegmentFolder(
        pf::GetFolderItem(p_SegmentDownloadFolder.NativePath()), p_FileName);
    task->p_outF = seg.IsNil() ? pf::FolderItem() : seg.Child("segment0");
    for (int i = 1; i <= 4; ++i) {
      task->p_inF[i] = seg.IsNil() ? pf::FolderItem() : seg.Child("segment" + pf::Str(i));
    }
    // The join appends nothing unless every segment file has exactly its planned length.
    task->p_SegmentLength = MP_SegmentLengths();
    p_FileJointThread = task;
    task->Start();
  } else {
    p_FileJointThread->Wake();  // it waits for this part, or takes it with the next
  }
  // The join works on these copies: a stop clears the window's own while it runs.
  p_JointItem = {p_SegmentDownloadFolder,
                 p_Run.URL(),
                 p_Comment,
                 p_ModifiedDate,
                 http::RemoveUserInfo(EditField1->Text()),
                 MP_ItemURL()};
  for (int i = 0; i < 5; ++i) {
    if (!p_Attempt.SegmentAt(i).complete) return;
  }
  p_Run.Enter(ItemRun::Phase::Joining);
  StaticText4->SetText("セグメントファイル結合中");
}

std::optional<pf::FileIdentity> DownloadWindow::CompletePart(int k) const {
  if (k < 0 || k > 4 || !p_Attempt.SegmentAt(k).complete) return std::nullopt;
  return p_Attempt.SegmentAt(k).file;
}

void DownloadWindow::JoinWantsRoom(const transfer::FileJointThread& task) {
  if (IsCurrentJoint(task)) MP_SplitWantsRoom();
}

void DownloadWindow::MP_SplitWantsRoom() {
  if (p_FileName.empty()) return;
  const pf::FolderItem destination = p_SegmentDownloadFolder;
  const pf::FolderItem segments = MP_SegmentFolder();
  const std::string name = p_FileName;
  const std::string itemURL = MP_ItemURL();
  const std::string version = p_Attempt.Version().Text();
  ErrorLogPrint("Download Error - " + http::RemoveUserInfo(p_Run.URL()) +
                "    ディスク容量不足: 1接続でダウンロードします");
  (void)p_Attempt.Fallback().TakeUnsplittable();
  // The front of the file leaves the folder as the item's partial file, and the rest goes.
  MP_SplitToSingle(segments, [&] {
    const pf::FolderItem front =
        transfer::KeepSegmentFront(segments, destination, name, itemURL, version);
    if (!front.IsNil()) p_Attempt.KeepPartial(front.Name());
  });
}

void DownloadWindow::SegmentCheckTimer_Action(pf::Timer&) {
  // The join takes each part as its segment reports it complete: nothing to look at here.
  SegmentCheckTimer->SetMode(pf::Timer::kOff);
}

void DownloadWindow::MP_SegmentJointAllComplete() {
  MP_Stop();
  EditField1->SetText("");
  MP_DownloadSelect(false);
}

transfer::SegmentJointWindow::Item DownloadWindow::JointItem() const {
  return p_JointItem;
}

bool DownloadWindow::IsCurrentJoint(const transfer::FileJointThread& task) const {
  // A stop, the close or the quit has let go of it: the item comes back, and nothing of this
  // join is told.
  return p_FileJointThread.get() == &task && p_Run.Joins();
}

void DownloadWindow::RecordEnd(const transfer::FileJointThread& task) {
  if (IsCurrentJoint(task)) MP_RecordEnd();
}

void DownloadWindow::RecordEndWithLine(const transfer::FileJointThread& task,
                                       const std::string& result, const std::string& url,
                                       const std::string& fileName, const std::string& size,
                                       const std::string& comment) {
  if (IsCurrentJoint(task)) MP_RecordEnd(result, url, fileName, size, comment);
}

void DownloadWindow::SetVerificationText(const std::string& text) {
  if (StaticText1.Exists()) StaticText1->SetText(text);
}

void DownloadWindow::ErrorLogPrint(const std::string& message) {
  LogModule::MG_ErrorLogPrint(message);
}

void DownloadWindow::Log(const std::string& result, const std::string& url,
                         const std::string& fileName, const std::string& size,
                         const std::string& comment) {
  MP_ListTell(result, url, fileName, size, comment);
}
