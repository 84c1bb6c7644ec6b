// The events of the five segment transfers of a split download.
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "platform/core/Post.h"
#include "platform/text/Numbers.h"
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
  const int k = socket.Index;
  // A segment that moves on is not failing for good.
  if (saved > p_SpeedResumeSize[k]) p_SegmentRetryCount[k] = 0;
  MP_JointFileSizePrint(k, saved);
}

void DownloadWindow::SpeedDownloadSocket1_DownloadComplete(Member<SpeedDownloadSocket>& socket,
                                                           double) {
  const int k = socket.Index;
  p_SegmentDLcomplete[k] = true;
  ProgressBar2(k).SetVisible(false);
  MP_SegmentAllDLcomplete();
}

void DownloadWindow::SpeedDownloadSocket1_Error(Member<SpeedDownloadSocket>& socket) {
  const int k = socket.Index;
  ProgressBar2(k).SetVisible(false);
  if (p_SegmentDLcomplete[k]) {
    SpeedDownloadSocket1(k).MP_Initialize();
    ProgressBar2(k).SetVisible(false);
    return;
  }
  // Closed before the range was complete: the segment continues from its partial file.
  MP_SegmentRestart(k, DownloadErrorText(17, ""));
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
  if (p_SegmentDLcomplete[k]) {
    EditField1->SetText("");
    MP_DownloadSelect(false);
    return;
  }
  // A URL, folder, file or proxy that cannot be used fails the same way every time.
  if (code == 2 || code == 3 || code == 4 || code == 10) {
    MP_ItemError(text, p_FileName, true);
    return;
  }
  MP_SegmentRestart(k, text);
}

void DownloadWindow::MP_SegmentRestart(int k, const std::string& text) {
  if (++p_SegmentRetryCount[k] > myglobal::Pref.Retry) {
    MP_ItemError(text, p_FileName, true);
    return;
  }
  // Never nested inside the event that reported the failure, and spaced like a retry.
  // The segment starts again where it was given to start, on the back end the box chooses.
  const double start = CheckBox2->Value()
                           ? SpeedcurlShell(k).StartFileSize
                           : static_cast<double>(SpeedDownloadSocket1(k).StartFileSize);
  pf::PostDelayed(
      p_SegmentRestarts, myglobal::Pref.ReTryTimerTicks,
      [this, k, start] {
        if (p_DownloadStartCheck && !p_SegmentDLcomplete[k]) MP_SegmentDownloadStart(k, start);
      },
      "MP_SegmentDownloadStart");
}
