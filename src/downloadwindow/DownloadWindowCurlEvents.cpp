// The events of the curl shells: the single transfer's start, progress, failure and end, and
// the five segment shells'. A shell raises nothing after Completed or DownloadError, so these
// handlers move the queue on themselves.

#include <string>

#include "app/FileActions.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ProgressText.h"
#include "platform/net/SocketError.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/curlShell.h"

namespace {

// "250KB" -> 256000, "1.5MB" -> 1572864; any other text 0.
double ReceivedBytes(const std::string& text) {
  if (text.size() < 2) return 0;
  const std::string unit = text.substr(text.size() - 2);
  const double n = pf::Val(text.substr(0, text.size() - 2));
  if (pf::TextEq(unit, "KB")) return n * 1024;
  if (pf::TextEq(unit, "MB")) return n * 1024 * 1024;
  return 0;
}

}  // namespace

void DownloadWindow::curlShell1_DownloadStart(curlShell&, const std::string& fileName,
                                              const pf::FolderItem&) {
  StaticText5->SetText(fileName);
  p_Run.Single().historyName = fileName;
  ProgressBar1->SetVisible(true);
  ProgressBar1->SetMaximum(100);
  ProgressBar1->SetValue(0);
}

void DownloadWindow::curlShell1_DownloadProcess(curlShell&, int percent,
                                                const std::string& receivedOfTotal,
                                                const std::string& timeLeft,
                                                const std::string& speed, const std::string&) {
  StaticText4->SetText("残:" + timeLeft + "    " + speed + "    " + receivedOfTotal);
  ProgressBar1->SetValue(percent);
}

void DownloadWindow::curlShell1_DownloadError(curlShell& shell, int code,
                                              const std::string& fileName, const std::string&,
                                              const std::string& reason) {
  const std::string text = DownloadErrorText(code, reason);
  // A body cut short leaves its partial file, which the retry resumes, as over a socket. A lost
  // connection is retried as over a socket also when nothing of it stays (coded bytes are no
  // partial to resume).
  const bool closedShort = code == transfer::ToInt(transfer::DownloadErrorCode::SocketError) &&
                           reason == transfer::SocketFailureText(pf::kSocketLostConnection);
  if (MP_SkippedTakenName(code, reason)) return;
  if (MP_SingleRetry(code, text, closedShort)) return;
  // The error text also shows on the status line, as after a socket's failure.
  MP_ItemError(text, fileName.empty() ? p_Run.Single().historyName : fileName, "Download Error - ",
               shell.LastFailure());
}

void DownloadWindow::curlShell1_Completed(curlShell& shell, const std::string&, bool verified,
                                          double size, const pf::FolderItem& folder) {
  // Before the line that tells it, and before the shell takes the file's mark away.
  MP_RecordEnd(verified ? "OK 検証済" : "OK", p_Run.URL(), shell.FileName,
               ProgressText::KilobyteText(size), p_Comment);
  const std::string name = shell.FileName;
  if (myglobal::Pref.FileComment == 1 && !folder.IsNil())
    myglobal::MG_Comment(folder.Child(name), EditField1->Text());
  EditField1->SetText("");
  if (verified) StaticText1->SetText("検証完了  CRC/MD5ハッシュ値が一致しました");
  Log(verified ? "OK 検証済" : "OK", p_Run.URL(), name, ProgressText::KilobyteText(size),
      p_Comment);
  MP_Stop();
  MP_DownloadSelect(false);
}

void DownloadWindow::SpeedcurlShell_DownloadStart(Member<curlShell>& shell, const std::string&,
                                                  const pf::FolderItem& folder) {
  const int k = shell.Index;
  ProgressBar1->SetVisible(true);
  ProgressBar2(k).SetVisible(true);
  p_SegmentDownloadFolder = folder;
  p_SpeedResumeSize[k] = 0;  // a shell fetches its whole range again
  p_AllSpeedResumeSize = 0;
  for (int i = 0; i < 5; ++i) p_AllSpeedResumeSize += p_SpeedResumeSize[i];
}

void DownloadWindow::SpeedcurlShell_DownloadProcess(Member<curlShell>& shell, int,
                                                    const std::string&, const std::string&,
                                                    const std::string&,
                                                    const std::string& received) {
  const int k = shell.Index;
  MP_JointFileSizePrint(k, ReceivedBytes(received));
}

void DownloadWindow::SpeedcurlShell_Completed(Member<curlShell>& shell, const std::string&, bool,
                                              double size, const pf::FolderItem&) {
  const int k = shell.Index;
  // The shell has checked the segment file against its range: its length is exact.
  MP_JointFileSizePrint(k, size);
  p_Attempt.SegmentAt(k).file = shell.WrittenFile();
  p_Attempt.SegmentAt(k).complete = true;
  ProgressBar2(k).SetVisible(false);
  MP_SegmentAllDLcomplete();
  if (p_Attempt.SegmentAt(k).complete) {
    SpeedcurlShell(k).MP_Initialize();
    return;
  }
  MP_SegmentDownloadStart(k, SpeedcurlShell(k).StartFileSize);
}

void DownloadWindow::SpeedcurlShell_DownloadError(Member<curlShell>& shell, int code,
                                                  const std::string&, const std::string& url,
                                                  const std::string& reason) {
  MP_SegmentFailed(shell.Index, code, url, reason);
}
