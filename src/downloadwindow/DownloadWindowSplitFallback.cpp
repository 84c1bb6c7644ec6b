// A split that gets nowhere goes on over one connection.
#include <string>

#include "downloadwindow/DownloadWindow.h"
#include "http/Url.h"
#include "transfer/SegmentFolder.h"

bool DownloadWindow::MP_SplitFallBack(int code) {
  if (!p_Run.Runs() || !p_Attempt.Fallback().Take(code)) return false;
  const pf::FolderItem segments = MP_SegmentFolder();
  MP_SplitToSingle(segments);
  return true;
}

void DownloadWindow::MP_SplitToSingle(const pf::FolderItem& segments,
                                      const std::function<void()>& kept) {
  const pf::FolderItem folder = p_DownloadFolder;
  // Every segment transfer and the join end, and their files are closed, before the folder goes.
  MP_Stop();
  if (kept) kept();
  transfer::DropSegments(segments, {true, true, true, true, true});
  p_DownloadFolder = folder;
  MP_SigleDownloadStart(false, CheckBox2->Value());
}

bool DownloadWindow::MP_SegmentAnswerChanged(transfer::FileVersion::Judgement judged) {
  using J = transfer::FileVersion::Judgement;
  if (judged == J::Same || !p_Run.Runs()) return false;
  const std::string logHead = "Download Error - " + http::RemoveUserInfo(p_Run.URL()) + "    ";
  const pf::FolderItem segments = MP_SegmentFolder();
  if (judged == J::Other && p_Attempt.TakeVersionRestart()) {
    // The segments hold bytes of the old version: they go, and the probe learns the new one.
    ErrorLogPrint(logHead + "ファイルが更新されました: 最初からやり直します");
    MP_Stop();
    transfer::DropSegments(segments, {true, true, true, true, true});
    MP_DownloadSelect(true);
    return true;
  }
  // A server that names a new version in every answer, or sends the whole file for a range:
  // one connection, from byte 0, carries one version of the file.
  if (!p_Attempt.Fallback().TakeUnsplittable()) return false;
  ErrorLogPrint(
      logHead +
      (judged == J::Other ? "ファイルが更新され続けています" : "範囲の要求に全体が返されました") +
      ": 1接続でダウンロードします");
  MP_SplitToSingle(segments);
  return true;
}
