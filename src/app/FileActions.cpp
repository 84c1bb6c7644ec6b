/*
 * Stores comments on files, opens paths through the desktop and writes a list to a text file the
 * user picks. The functions share no state and can be called in any order. Each reports failure
 * its own way: an error-log line, a message box or silence.
 */
#include "app/FileActions.h"

#include <sys/stat.h>

#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/core/MsgBox.h"
#include "platform/io/SaveFile.h"
#include "platform/io/StandardFolder.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListBox.h"

namespace myglobal {

namespace {

// stat follows symbolic links, so a link to a program counts as one. The regular-file test keeps
// folders out, whose execute bits only mean they can be entered: mode 0755 gives true for a file,
// false for a folder.
bool IsExecutableFile(const pf::FolderItem& item) {
  struct stat st {};
  if (::stat(item.NativePath().c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

}  // namespace

void MG_Comment(const pf::FolderItem& file, std::string_view text) {
  if (file.IsNil()) {
    LogModule::MG_ErrorLogPrint("System Error - MG_Comment");
    return;
  }
  // The comment is readable by anyone who can read the file: no password goes into it. A
  // comment that cannot be stored (no extended attributes here) is no error worth a line.
  file.SetComment(http::RemoveUserInfoInText(text));
}

void MG_AppLaunch(const std::string& path) {
  if (path.empty()) return;
  pf::FolderItem item = pf::GetFolderItem(path);
  if (item.IsNil()) return;
  if (IsExecutableFile(item))
    pf::Launch(item.NativePath());
  else
    pf::LaunchFile(item.NativePath());
}

void MG_OpenFolder(const std::string& path) {
  if (path.empty() || pf::LaunchFile(path)) return;
  pf::MsgBox(
      "フォルダを開けませんでした。フォルダを開くアプリケーション (xdg-open、xdg-utils) "
      "がインストールされていません。\r" +
      path);
}

void MG_hozon(pf::ListBox& list, pf::Window* window) {
  if (list.ListCount() == 0) return;
  const std::string path = pf::GetSaveFile({}, "名称未設定.txt", "URLリスト保存", window,
                                           pf::StandardFolder::Documents().NativePath());
  if (path.empty()) return;
  pf::SaveFile out{pf::GetFolderItem(path)};
  bool ok = out.Open();
  const int rows = list.ListCount();
  // The first failed write ends the loop with ok false, which also skips Commit, so a half-written
  // list does not replace the old file.
  for (int row = 0; ok && row < rows; ++row) ok = out.WriteLine(list.Cell(row, 0));
  if (ok) ok = out.Commit();
  if (!ok) {
    out.Cancel();
    pf::MsgBox("Error<MG_hozon>");
  }
}

}  // namespace myglobal
