// The information button: one probe of the current item's URL, shown in an information
// window; it starts no download and writes no log.
#include <string>

#include "app/myglobal.h"
#include "downloadwindow/DownloadErrorText.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/InfoWindowBase.h"
#include "downloadwindow/ProgressText.h"
#include "downloadwindow/TransferSetup.h"
#include "platform/text/Bytes.h"
#include "platform/ui/Desktop.h"

void DownloadWindow::BevelButton1_Action(pf::BevelButton&) {
  InfoDownloadSocket& probe = *InfoDownloadSocket2;
  if (probe.ConnectionCheck) {
    probe.MP_Initialize();
    ChasingArrows1->SetVisible(false);
    return;
  }
  if (!MP_URLhokan()) return;
  if (pf::StartsWithText(EditField1->Text(), "ftp://")) {
    pf::Beep();
    return;
  }
  // A cancelled folder question ends this press only; the item stays in the queue.
  if (!MP_DownloadFolder(false)) return;
  const std::string url = EditField1->Text();
  if (url.empty()) {
    pf::Beep();
    return;
  }
  const TransferSetup item = CurrentItemSetup();
  const TransferSetup::Proxy proxy = item.ChooseProxy(Hooks().randomProxy);
  ChasingArrows1->SetVisible(true);
  probe.MP_Initialize();
  const std::string referer = MP_RefererSet(url);
  probe.DownloadRestriction = item.DownloadRestriction();
  probe.RedirectKinsi = item.Int(TransferSetup::kRedirectCheck, myglobal::Pref.RedirectCheck);
  probe.UserAgent = item.UserAgent();
  // The URL of the queue's item, as the user gave it.
  SetLogins(probe, url, std::make_shared<const http::AttemptLogins>(item.Logins(url)));
  probe.FormSendText = item.Text(TransferSetup::kFormSendText);
  SetHeaderSlots(probe.CustomHeaderCheck, probe.CustomHeaderUse, probe.CustomHeader);
  if (myglobal::Pref.HTTP11Connection == 1) {
    probe.HTTP11Check = true;
    if (myglobal::Pref.ZeroResume == 1) probe.HTTP11ZeroResume = true;
  }
  probe.MP_DownloadStart(url, pf::FolderItem(), proxy.host, proxy.port, referer);
}

void DownloadWindow::InfoDownloadSocket2_DownloadInfo(InfoDownloadSocket&, double size,
                                                      const std::string& fileName, int,
                                                      const std::string& finalURL,
                                                      const std::string& headerText,
                                                      const std::optional<pf::Date>&) {
  const std::string sizeText = size > 0 ? ProgressText::KilobyteText(size) : " サイズ不明";
  MP_Info(finalURL, 200, sizeText, fileName, headerText);
  if (ChasingArrows1.Exists()) ChasingArrows1->SetVisible(false);
}

void DownloadWindow::InfoDownloadSocket2_DownloadError(InfoDownloadSocket&, int code,
                                                       const std::string&, const std::string& url,
                                                       const std::string& headerText,
                                                       const std::string&) {
  MP_Info(EditField1->Text(), code, "None", url, headerText);
  if (ChasingArrows1.Exists()) ChasingArrows1->SetVisible(false);
}

// The sheet's class lives above this library; without one installed the result is shown
// nowhere.
void DownloadWindow::MP_Info(const std::string& url, int32_t status, const std::string& sizeText,
                             const std::string& fileName, const std::string& headerText) {
  p_InfoWindow = nullptr;
  pf::Ref<InfoWindowBase> info = InfoWindowBase::New();
  if (!info) return;
  p_InfoWindow = info;  // an earlier sheet stays open
  info->Hide();
  info->ShowWithin(*this);
  info->p_Window = Self().Shared();
  info->MP_SetProbe(url, InfoStatusText(status), fileName, sizeText, headerText);
}
