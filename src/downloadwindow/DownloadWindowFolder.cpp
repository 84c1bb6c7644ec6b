// The download folder of an item, its sub-folder layout and the free numbered file name.
#include <string>

#include "app/FileActions.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "http/Url.h"
#include "platform/io/StandardFolder.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "transfer/DirCreateClass.h"
#include "transfer/PartialMark.h"

bool DownloadWindow::MP_DownloadFolder(bool giveUpOnCancel) {
  pf::FolderItem folder;
  const std::string folderKey = ItemStore::Key(p_StageIndex, 11);
  if (myglobal::Pref.DLFolderCheck != 0) {
    folder = MP_DownloadFolderSelect();
    if (folder.IsNil()) {
      // Asked from the information button, a cancel ends that press only.
      if (!giveUpOnCancel) return false;
      const std::string url = p_Run.URL();
      MP_RecordEnd("Error 保存キャンセル", url, "", "", p_Comment);
      ErrorLogPrint("Download Error - " + http::RemoveUserInfo(url) + "    " + "保存キャンセル");
      Log("Error 保存キャンセル", url, "", "", p_Comment);
      MP_Stop();
      EditField1->SetText("");
      MP_DownloadSelect(false);
      return false;
    }
  } else if (p_ListInfo->HasKey(folderKey)) {
    folder = pf::GetFolderItem(p_ListInfo->Value(folderKey));
  } else {
    folder = pf::GetFolderItem(myglobal::Pref.DLFolder);
  }
  // Every missing level is made: the default folder lies inside Documents, which may be gone.
  if (!folder.IsNil() && !folder.Exists()) (void)folder.CreateAsFolderRecursive();
  if (folder.IsNil() || !folder.Directory()) {
    // A path that names no folder and cannot become one: the item cannot be saved anywhere.
    if (!giveUpOnCancel) return false;
    MP_ItemError("ダウンロードフォルダ不明", "");
    return false;
  }
  p_DownloadFolder = folder;
  p_DownloadFolder2 = folder;
  return true;
}

pf::FolderItem DownloadWindow::MP_DownloadFolderSelect() {
  const std::string path =
      pf::SelectFolder("ダウンロードフォルダ選択", "保存したいフォルダを選択してください",
                       pf::StandardFolder::Documents().NativePath(), this, "フォルダ選択");
  return path.empty() ? pf::FolderItem() : pf::GetFolderItem(path);
}

void DownloadWindow::MP_DLfolderOpen() {
  const pf::FolderItem folder = myglobal::Pref.DLFolderCheck != 0
                                    ? p_DownloadFolder2
                                    : pf::GetFolderItem(myglobal::Pref.DLFolder);
  if (!folder.IsNil()) myglobal::MG_OpenFolder(folder.NativePath());
}

pf::FolderItem DownloadWindow::MP_CreateDirCheck(const pf::FolderItem& folder,
                                                 const std::string& url, int mode) {
  if (folder.IsNil()) return pf::FolderItem();
  // The same layout the transfer objects build for themselves, so that the name test looks
  // where the file will be written.
  DirCreateClass layout;
  layout.SaveFolder = folder;
  layout.inURL = url;
  layout.ScriptSelDLFolder = myglobal::Pref.ScriptSelDLFolder;
  layout.Apply(mode);
  return layout.SaveFolder;
}

std::string DownloadWindow::MP_SameFileName(const std::string& name, const pf::FolderItem& folder) {
  // The finder of the transfers: a link counts as taken; "" when every number is.
  return transfer::PartialMark::NumberedName(folder, name, MP_ItemURL()).name;
}
