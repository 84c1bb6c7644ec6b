// The events of the single-connection transfer: start, progress, retries and the history.
#include <algorithm>
#include <cmath>
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ProgressText.h"
#include "platform/core/Clock.h"
#include "platform/net/SocketError.h"
#include "platform/text/Numbers.h"
#include "transfer/DownloadErrorCode.h"

double DownloadWindow::MP_NowTicks() {
  // Whole ticks: an event in the start's own tick has no elapsed time, hence no speed yet.
  // Never 0, which means "no transfer started".
  return std::max(std::floor(pf::Microseconds() * 60.0 / 1e6), 1.0);
}

void DownloadWindow::DownloadSocket1_Connected(DownloadSocket&) {
  ProgressBar1->SetMaximum(0);
  ProgressBar1->SetVisible(true);
}

void DownloadWindow::DownloadSocket1_I_DownloadStart(DownloadSocket&, double total,
                                                     double resumeFrom, const std::string& name) {
  StaticText5->SetText(name);
  p_Run.Single().historyName = name;
  if (total > -1) {
    ProgressBar1->SetMaximum(100);
    ProgressBar1->SetValue(0);
  }
  p_SpeedTicks = MP_NowTicks();
  p_AllSpeedResumeSize = resumeFrom;
}

void DownloadWindow::DownloadSocket1_I_FileSize(DownloadSocket&, double total, double saved) {
  const std::string speed = MP_SpeedCheck(saved);
  const std::string remaining = MP_RemainTime(total, saved, static_cast<int32_t>(pf::Val(speed)));
  StaticText4->SetText(ProgressText::ProgressStatusLine(remaining, speed, saved, total));
  if (total > -1) ProgressBar1->SetValue(ProgressText::Percent(saved, total));
}

void DownloadWindow::DownloadSocket1_DownloadError(DownloadSocket& socket, int code,
                                                   const std::string& fileName, const std::string&,
                                                   const std::string& reason) {
  const std::string text = DownloadErrorText(code, reason);
  if (p_Run.Single().complete) {
    // The body had no announced size and the connection broke: what was saved may be cut
    // short, so it is no success.
    p_Run.Single().complete = false;
    MP_ItemError(text, fileName, "Download Error - ", socket.LastFailure());
    return;
  }
  if (MP_SkippedTakenName(code, reason)) return;
  if (MP_SingleRetry(code, text)) return;
  MP_ItemError(text, fileName, "Download Error - ", socket.LastFailure());
}

void DownloadWindow::DownloadSocket1_DownloadComplete(DownloadSocket& socket, double size,
                                                      bool verified) {
  // Whatever follows (the close, or a failure), the item ends: its end is recorded before
  // the file's mark goes and before any line tells it.
  MP_RecordEnd(verified ? "OK 検証済" : "OK", p_Run.URL(), socket.FileName,
               ProgressText::KilobyteText(size), p_Comment);
  ItemRun::SingleEnd& end = p_Run.Single();
  end.complete = true;
  end.verified = verified;
  end.historyName = socket.FileName;
  end.historySize = ProgressText::KilobyteText(size);
  EditField1->SetText("");
  if (verified) StaticText1->SetText("検証完了  CRC/MD5ハッシュ値が一致しました");
}

void DownloadWindow::DownloadSocket1_Error(DownloadSocket&) {
  if (p_Run.Single().complete) {
    // Only a clean end after the whole body goes into the history as a success.
    const ItemRun::SingleEnd& end = p_Run.Single();
    MP_RecordEnd();
    Log(end.verified ? "OK 検証済" : "OK", p_Run.URL(), end.historyName, end.historySize,
        p_Comment);
    MP_Stop();
    MP_DownloadSelect(false);
    return;
  }
  // The server closed before the body was complete: a failure that is retried and resumes
  // from the partial file.
  const std::string text =
      DownloadErrorText(17, transfer::SocketFailureText(pf::kSocketLostConnection));
  if (MP_SingleRetry(17, text, true)) return;
  MP_ItemError(text, p_Run.Single().historyName);
}

void DownloadWindow::DownloadSocket1_FtpRedirect(const std::string& url) {
  // The probe hands such a target on the same way: curl fetches ftp.
  EditField1->SetText(url);
  MP_SigleDownloadStart(false, true);
}
