// The events of the five segment transfers of a split download.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/Post.h"
#include "platform/io/BinaryStream.h"
#include "platform/net/SocketError.h"
#include "platform/text/Numbers.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/SegmentFolder.h"
#include "transfer/curlShell.h"

void DownloadWindow::SpeedDownloadSocket1_Connected(Member<SpeedDownloadSocket>&) {
  ProgressBar1->SetVisible(true);
}

void DownloadWindow::SpeedDownloadSocket1_I_DownloadStart(Member<SpeedDownloadSocket>& socket,
                                                          double, double resume, const std::string&,
                                                          const pf::FolderItem& folder) {
  const int k = socket.Index;
  ProgressBar2(k).SetVisible(true);
  p_SegmentDownloadFolder = folder;
  p_SpeedResumeSize[k] = resume;
  p_AllSpeedResumeSize = 0;
  for (int i = 0; i < 5; ++i) p_AllSpeedResumeSize += p_SpeedResumeSize[i];
}

void DownloadWindow::SpeedDownloadSocket1_I_FileSize(Member<SpeedDownloadSocket>& socket, double,
                                                     double saved) {
  MP_JointFileSizePrint(socket.Index, saved);
}

void DownloadWindow::SpeedDownloadSocket1_DownloadComplete(Member<SpeedDownloadSocket>& socket,
                                                           double) {
  const int k = socket.Index;
  p_Attempt.SegmentAt(k).file = socket.WrittenFile();
  p_Attempt.SegmentAt(k).complete = true;
  ProgressBar2(k).SetVisible(false);
  MP_SegmentAllDLcomplete();
}

void DownloadWindow::SpeedDownloadSocket1_Error(Member<SpeedDownloadSocket>& socket) {
  const int k = socket.Index;
  ProgressBar2(k).SetVisible(false);
  if (p_Attempt.SegmentAt(k).complete) {
    SpeedDownloadSocket1(k).MP_Initialize();
    ProgressBar2(k).SetVisible(false);
    return;
  }
  // Closed before the range was complete: the segment continues from its partial file.
  MP_SegmentRestart(k, 17,
                    DownloadErrorText(17, transfer::SocketFailureText(pf::kSocketLostConnection)));
}

void DownloadWindow::SpeedDownloadSocket1_DownloadError(Member<SpeedDownloadSocket>& socket,
                                                        int code, const std::string&,
                                                        const std::string& url,
                                                        const std::string& reason) {
  MP_SegmentFailed(socket.Index, code, url, reason);
}

// A segment's failure, from its socket or its curl shell alike.
void DownloadWindow::MP_SegmentFailed(int k, int code, const std::string& url,
                                      const std::string& reason) {
  const std::string text = DownloadErrorText(code, reason);
  StaticText4->SetText(text);
  if (code < 12) {
    ErrorLogPrint("Download Error - Segment(" + pf::Str(k) + ")    " + url + "    " + text);
  }
  ProgressBar2(k).SetVisible(false);
  // An answer of another version than the probe's, or the whole file for a range: nothing of
  // it joins the other segments.
  const transfer::FileVersion::Judgement judged =
      p_Attempt.SegmentAt(k).onCurl ? SpeedcurlShell(k).Answered : SpeedDownloadSocket1(k).Answered;
  if (!p_Attempt.SegmentAt(k).complete && MP_SegmentAnswerChanged(judged)) return;
  // A full disk fails every segment alike: one connection takes the file's room once, from
  // the front the segments hold.
  const transfer::Failure failure = p_Attempt.SegmentAt(k).onCurl
                                        ? SpeedcurlShell(k).LastFailure()
                                        : SpeedDownloadSocket1(k).LastFailure();
  if (failure.DiskFull()) {
    MP_SplitWantsRoom();
    return;
  }
  // A failure after the segment was complete, or a URL, folder, file or proxy that cannot be
  // used (it fails the same way every time), gives the item up.
  if (p_Attempt.SegmentAt(k).complete || code == 2 || code == 3 || code == 4 || code == 10) {
    MP_SplitGiveUp(text, failure);
    return;
  }
  MP_SegmentRestart(k, code, text, failure);
}

bool DownloadWindow::MP_SegmentFileWhole(int k) {
  const pf::FolderItem folder = MP_SegmentFolder();
  const pf::FolderItem part =
      folder.IsNil() ? pf::FolderItem() : folder.Child("segment" + std::to_string(k));
  if (part.IsNil() || part.IsLink() || !part.Exists() || part.Directory()) return false;
  const auto open = pf::BinaryStream::Open(part);
  if (!open) return false;
  const pf::FileIdentity id = open->Identity();
  if (id.links != 1 || !transfer::SegmentFileWhole(k, open->Length(), MP_SegmentLengths()))
    return false;
  p_Attempt.SegmentAt(k).file = id;
  p_Attempt.SegmentAt(k).complete = true;
  p_DownloadSize[k] = p_Segment[k];
  // Told on a later turn, as a transfer would: the segments are still being started.
  pf::Post(p_SegmentRestarts, [this, k] {
    if (!p_Attempt.SegmentAt(k).complete) return;
    MP_JointFileSizePrint(k, p_Segment[k]);
    ProgressBar2(k).SetVisible(false);
    MP_SegmentAllDLcomplete();
  });
  return true;
}

pf::FolderItem DownloadWindow::MP_SegmentFolder() const {
  if (p_SegmentDownloadFolder.IsNil() || p_FileName.empty()) return {};
  const pf::FolderItem folder = transfer::SegmentFolder(p_SegmentDownloadFolder, p_FileName);
  if (folder.IsNil() || folder.IsLink() || !folder.Directory()) return {};
  return folder;
}

double DownloadWindow::MP_SplitReached() {
  // The segment files as they are on disk: curl's meter is coarse and late, and a try that
  // fails fast reports nothing.
  const pf::FolderItem folder = MP_SegmentFolder();
  double sum = 0;
  for (int k = 0; k < 5; ++k) {
    double& reached = p_Attempt.SegmentAt(k).reached;
    const pf::FolderItem part =
        folder.IsNil() ? pf::FolderItem() : folder.Child("segment" + std::to_string(k));
    if (!part.IsNil() && !part.IsLink() && part.Exists())
      reached = std::max(reached, static_cast<double>(part.Length()));
    // A socket still holds the bytes of its last block in memory.
    reached = std::max(reached, static_cast<double>(SpeedDownloadSocket1(k).HeldBytes()));
    sum += reached;
  }
  return sum;
}

void DownloadWindow::MP_SplitGiveUp(const std::string& text, const transfer::Failure& failure) {
  // Unfinished segments of curl are fetched whole again by any later try: nothing of them is
  // kept; a complete one is complete for either back end. The back end is the one each
  // segment last ran on, whatever the box says now.
  const pf::FolderItem folder = MP_SegmentFolder();
  std::array<bool, 5> onCurl{};
  for (int k = 0; k < 5; ++k)
    onCurl[static_cast<size_t>(k)] =
        p_Attempt.SegmentAt(k).onCurl && !p_Attempt.SegmentAt(k).complete;
  MP_ItemError(text, p_FileName, "Download Error - ", failure);
  // The folder goes only when nothing else is in it: also the one the claim made for segments
  // that never started.
  transfer::DropSegments(folder, onCurl);
}

void DownloadWindow::MP_SegmentRestart(int k, int code, const std::string& text,
                                       const transfer::Failure& failure) {
  // The restart is spent unless the split got beyond what it held when this segment last
  // failed: a segment that a busy server turns away while the others move on keeps its turn,
  // and a segment fetched again as far as before gets nothing back. A split that moved on
  // spends nothing, whatever the count (also none).
  const double reached = MP_SplitReached();
  const std::string logHead = "Download Error - Segment(" + pf::Str(k) + ")    " + p_Run.URL();
  // A part whose 206 head came and whose body ended before its first byte: the server cuts
  // its ranges, and retries would only meet the same end. A connection turned away before
  // any head (reset, refused) says nothing of ranges: that segment is retried.
  const bool rangeAnswered = p_Attempt.SegmentAt(k).onCurl ? SpeedcurlShell(k).RangeAnswered
                                                           : SpeedDownloadSocket1(k).RangeAnswered;
  if (code == transfer::ToInt(transfer::DownloadErrorCode::SocketError) && rangeAnswered &&
      p_Attempt.SegmentAt(k).reached <= 0 && !p_Attempt.Fallback().Taken()) {
    ErrorLogPrint(logHead + "    範囲の応答が途中で終わりました: 1接続でダウンロードします");
    if (MP_SplitFallBack(code)) return;
  }
  if (!p_Attempt.SegmentRetry(k, reached, myglobal::Pref.Retry)) {
    // The line tells what ended the split.
    if (code == transfer::ToInt(transfer::DownloadErrorCode::SocketError) &&
        !p_Attempt.Fallback().Taken() && p_Run.Runs())
      ErrorLogPrint(logHead + "    " + text + ": 1接続でダウンロードします");
    if (!MP_SplitFallBack(code)) MP_SplitGiveUp(text, failure);
    return;
  }
  // Never nested inside the event that reported the failure, and spaced like a retry.
  // The segment starts again where it was given to start, on the back end the box chooses.
  const double start = CheckBox2->Value()
                           ? SpeedcurlShell(k).StartFileSize
                           : static_cast<double>(SpeedDownloadSocket1(k).StartFileSize);
  // The segments come back one after another, not together: a server that serves only a
  // few connections at once would turn them all away together again.
  const int64_t ticks = std::max<int64_t>(myglobal::Pref.ReTryTimerTicks, 0);
  pf::PostDelayed(
      p_SegmentRestarts, static_cast<int>(std::min<int64_t>(ticks + k * ticks / 5, INT32_MAX)),
      [this, k, start] {
        if (p_Run.Runs() && !p_Attempt.SegmentAt(k).complete) MP_SegmentDownloadStart(k, start);
      },
      "MP_SegmentDownloadStart");
}
