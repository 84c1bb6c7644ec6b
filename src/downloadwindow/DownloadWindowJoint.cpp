// The end of a split download: segment progress, the size check and the hand-off to the join.
#include <algorithm>
#include <memory>
#include <string>

#include "app/LogModule.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ProgressText.h"
#include "http/Url.h"
#include "platform/core/Post.h"
#include "platform/text/Numbers.h"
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

void DownloadWindow::MP_SegmentAllDLcomplete() {
  for (int i = 0; i < 5; ++i) {
    if (!p_Attempt.SegmentAt(i).complete) return;
  }
  auto task = std::make_shared<transfer::FileJointThread>();
  task->p_DownloadWindow = std::shared_ptr<transfer::SegmentJointWindow>(shared_from_this(), this);
  task->p_CRC = p_CRC;
  task->p_FileName = p_FileName;
  task->p_OriginalURL = p_OriginalURL;
  p_FileJointThread = task;
  if (p_SegmentDownloadFolder.IsNil()) {
    MP_Stop();
    StaticText4->SetText("セグメント結合エラー");
    return;
  }
  // The join works on these copies: a stop clears the window's own while it runs.
  p_JointItem = {p_SegmentDownloadFolder,
                 p_OriginalURL,
                 p_Comment,
                 p_ModifiedDate,
                 http::RemoveUserInfo(EditField1->Text()),
                 MP_ItemURL()};
  const pf::FolderItem seg =
      transfer::SegmentFolder(pf::GetFolderItem(p_SegmentDownloadFolder.NativePath()), p_FileName);
  task->p_outF = seg.IsNil() ? pf::FolderItem() : seg.Child("segment0");
  for (int i = 1; i <= 4; ++i) {
    task->p_inF[i] = seg.IsNil() ? pf::FolderItem() : seg.Child("segment" + pf::Str(i));
  }
  // The join appends nothing unless every segment file has exactly its planned length.
  for (int i = 0; i < 5; ++i) {
    task->p_SegmentLength[i] = static_cast<int64_t>(p_Segment[i]) + (i == 0 ? 1 : i == 4 ? 3 : 0);
  }
  // Nor unless each is the very file its segment wrote.
  task->p_SegmentFile = p_Attempt.SegmentFiles();
  StaticText4->SetText("セグメントファイル結合中");
  SegmentCheckTimer->SetMode(pf::Timer::kMultiple);
  // The segment files are usually complete on disk at once: a first look on the next turn
  // saves the half second to the timer's first tick.
  pf::Post(p_SegmentRestarts, [this, task] {
    if (p_FileJointThread == task) MP_SegmentCheck();
  });
}

void DownloadWindow::SegmentCheckTimer_Action(pf::Timer&) {
  ++p_SegmentCheckTimerCount;
  MP_SegmentCheck();
}

void DownloadWindow::MP_SegmentCheck() {
  const std::shared_ptr<transfer::FileJointThread> task = p_FileJointThread;
  if (!task) {
    SegmentCheckTimer->SetMode(pf::Timer::kOff);
    return;
  }
  if (p_SegmentCheckTimerCount > 30) {
    MP_SegmentCheckFailed("セグメント破損エラー", "Error セグメント破損");
    return;
  }
  if (task->p_outF.IsNil()) {
    MP_SegmentCheckFailed("セグメント保存エラー", "Error セグメント保存エラー");
    return;
  }
  if (static_cast<double>(task->p_outF.Length()) - 1 != p_Segment[0]) return;
  for (int i = 1; i <= 4; ++i) {
    if (task->p_inF[i].IsNil()) continue;
    const double extra = i == 4 ? 3 : 0;
    if (static_cast<double>(task->p_inF[i].Length()) - extra != p_Segment[i]) return;
  }
  SegmentCheckTimer->SetMode(pf::Timer::kOff);
  task->Start();
}

void DownloadWindow::MP_SegmentCheckFailed(const std::string& text, const std::string& result) {
  const std::string url = p_OriginalURL;
  const std::string name = p_FileName;
  const std::string comment = p_Comment;
  MP_RecordEnd(result, url, name, "不明", comment);
  MP_Stop();
  StaticText4->SetText(text);
  ErrorLogPrint("Download Error - " + http::RemoveUserInfo(url) + "    " + text);
  Log(result, url, name, "不明", comment);
  EditField1->SetText("");
  p_LastItemFailed = true;
  MP_DownloadSelect(false);
}

void DownloadWindow::MP_SegmentJointAllComplete() {
  MP_Stop();
  EditField1->SetReadOnly(false);
  EditField1->SetText("");
  MP_DownloadSelect(false);
}

transfer::SegmentJointWindow::Item DownloadWindow::JointItem() const {
  return p_JointItem;
}

bool DownloadWindow::IsCurrentJoint(const transfer::FileJointThread& task) const {
  return p_FileJointThread.get() == &task;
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
