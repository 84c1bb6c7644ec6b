// The information button: a probe of the URL with what the sheet's controls show now,
// answered in one line under the URL; "置換" takes over the final URL. The referer rule of
// the sheet's fetches lives here too.

#include <cmath>

#include "app/myglobal.h"
#include "downloadwindow/ItemMerge.h"
#include "http/RandomProxy.h"
#include "items/MItemInfoWindow.h"
#include "items/RefererRule.h"
#include "platform/io/FolderItem.h"
#include "platform/text/Bytes.h"
#include "platform/text/Numbers.h"
#include "scripts/ScriptRunners.h"

namespace {

bool Mixed(const std::string& text) {
  return pf::TextEq(text, ItemMerge::kMixed);
}

// A control's text as a number ("---" and other non-numbers read 0).
double Number(const std::string& text) {
  return Mixed(text) ? 0 : pf::Val(text);
}

// Code 200 comes from a successful probe and 0 to 13 have texts of their own. Others fall to the
// default, so the 17 of InfoDownloadSocket2_Error reads "<17> 不明 Error".
std::string StatusText(int code) {
  switch (code) {
    case 200:
      return "ダウンロード可能";
    case 0:
      return "Content-Length不明";
    case 1:
      return "Content-Length異常";
    case 2:
      return "URL異常";
    case 3:
      return "ダウンロードフォルダ異常";
    case 4:
      return "ダウンロードファイル異常";
    case 5:
      return "ヘッダ Error";
    case 6:
      return "同一ファイル存在";
    case 7:
      return "<Bad Request> Error";
    case 8:
      return "<403> Error";
    case 9:
      return "<404> Error";
    case 10:
      return "プロキシ不正 Error";
    case 11:
      return "タイムアウト";
    case 12:
      return "サイズ制限 Error";
    case 13:
      return "リダイレクト制限 Error";
    default:
      return "<" + pf::Str(code) + "> 不明 Error";
  }
}

}  // namespace

// The rule is built on each call, so it works with the referer field and scripts as they are now.
std::string MItemInfoWindow::MP_RefererSet(const std::string& url) {
  RefererRule rule{EditField6->Text(), myglobal::Pref.ScriptReferer,
                   [](std::string_view u, std::string_view name) {
                     return myglobal::MG_ScriptReferer(u, name);
                   }};
  return rule.For(url);
}

// An empty host means no proxy. "proxy:8080" gives host "proxy" and port 8080, "proxy" alone gives
// port 80, and "proxy:70000" gives port -1.
void MItemInfoWindow::ProxyFromField(std::string& host, int& port) {
  host.clear();
  port = 0;
  const std::string text = EditField2->Text();
  if (text.empty() || Mixed(text)) return;
  const std::string entry = myglobal::MG_RandomProxy(text);
  const size_t colon = entry.find(':');
  host = entry.substr(0, colon);
  if (colon != std::string::npos) {
    const double number = pf::Val(entry.substr(colon + 1));
    // The range is tested on the double, because converting one that doesn't fit an int is
    // undefined behaviour.
    port = number >= 0 && number <= 65535 ? static_cast<int>(number) : -1;
  }
  // Zero stands for a missing port as well as a written 0. An out-of-range port stays -1 and is
  // not turned into 80.
  if (!host.empty() && port == 0) port = 80;
}

// Refuses an FTP, empty or mixed URL with a beep before anything is created or shown. Otherwise it
// sets up the socket between MP_Initialize and MP_DownloadStart, and the InfoDownloadSocket2
// handlers finish the probe.
void MItemInfoWindow::BevelButton1_Action(pf::BevelButton&) {
  const std::string url = EditField1->Text();
  if (pf::StartsWithText(url, "ftp://") || url.empty() || Mixed(url)) {
    pf::Beep();
    return;
  }
  // Only a real absolute path becomes a folder, and only for a probe that runs.
  pf::FolderItem folder;
  // For other text, such as a relative path or the marker, the folder item stays empty and nothing
  // is created on disk.
  if (!p_DownloadFolder.empty() && p_DownloadFolder[0] == '/' && !Mixed(p_DownloadFolder)) {
    folder = pf::FolderItem(p_DownloadFolder);
    if (!folder.Exists()) folder.CreateAsFolderRecursive();
  }

  // "---" (the items differ) is never sent as a proxy, agent, credential, cookie or body.
  std::string proxyHost;
  int proxyPort = 0;
  ProxyFromField(proxyHost, proxyPort);

  ChasingArrows2->SetVisible(true);
  InfoDownloadSocket& s = *probe_;
  s.MP_Initialize();
  const std::string referer = MP_RefererSet(url);
  const double seconds = Number(allEditfield4->Text());
  // The field's value is scaled by 1000, so 30 becomes 30000. Zero, negative or non-numeric text
  // leaves the socket's own TimeOut in place, and the cap bounds huge entries.
  if (seconds > 0) s.TimeOut = std::min(seconds, 1e9) * 1000;
  s.DownloadRestriction = Number(allEditfield5->Text());
  s.RedirectKinsi = CheckBox8->Value() ? 1 : 0;
  // Row 0 and no row at all (-1) both leave this off.
  s.DirectorySaveCheck = PopupMenu6->ListIndex() > 0;
  for (int r = 0; r < ListBox2->ListCount(); ++r) {
    const std::string cookie = ListBox2->Cell(r, 0);
    if (!cookie.empty() && !Mixed(cookie)) s.SetCookie.push_back(cookie);
  }
  const std::string agent = EditField3->Text();
  if (!agent.empty() && !Mixed(agent)) s.UserAgent = agent;
  const std::string id = allEditfield1->Text();
  const std::string pass = allEditfield2->Text();
  // Credentials need a password, but an empty id is accepted.
  if (!pass.empty() && !Mixed(pass) && !Mixed(id)) {
    s.AuthorizationID = id;
    s.AuthorizationPass = pass;
    s.AuthorizationOption = PopupMenu13->ListIndex();
  }
  const std::string body = allEditfield9->Text();
  // Both the tick and the text are needed, so a body can stay in the field without being sent.
  if (CheckBox1->Value() && !body.empty() && !Mixed(body)) s.FormSendText = body;
  const prefa& pref = myglobal::Pref;
  s.CustomHeaderCheck = pref.CustomHeaderCheck == 1;
  for (size_t k = 0; k < 8; ++k) {
    s.CustomHeaderUse[k] = pref.CustomHeaderUse[k] == 1;
    s.CustomHeader[k] = pref.CustomHeader[k];
  }
  s.HTTP11Check = pref.HTTP11Connection == 1;
  // Takes effect only together with the HTTP/1.1 preference.
  s.HTTP11ZeroResume = pref.HTTP11Connection == 1 && pref.ZeroResume == 1;
  // Set before the start, so that an error raised while starting is not ignored by
  // InfoDownloadSocket2_Error.
  probeRunning_ = true;
  s.MP_DownloadStart(url, folder, proxyHost, proxyPort, referer);
}

void MItemInfoWindow::InfoDownloadSocket2_DownloadInfo(InfoDownloadSocket&, double size,
                                                       const std::string& fileName, int,
                                                       const std::string& url, const std::string&) {
  // Cleared first, so a later connection error can't replace this answer.
  probeRunning_ = false;
  const std::string sizeText =
      size > 0 ? pf::Format(std::round(size / 1024), "###,###,###,###") + " KB" : " サイズ不明";
  MP_Info(url, 200, sizeText, fileName);
  ChasingArrows2->SetVisible(false);
}

// No final URL is known here, so the field's present text is passed on and "置換" would put that
// text back.
void MItemInfoWindow::InfoDownloadSocket2_DownloadError(InfoDownloadSocket&, int code) {
  probeRunning_ = false;
  MP_Info(EditField1->Text(), code, "None", "None");
  ChasingArrows2->SetVisible(false);
}

void MItemInfoWindow::InfoDownloadSocket2_Error() {
  // The connection ended before the answer was complete: a failure, so the wheel stops.
  if (probeRunning_) InfoDownloadSocket2_DownloadError(*probe_, 17);
}

void MItemInfoWindow::MP_Info(const std::string& url, int code, const std::string& sizeText,
                              const std::string& fileName) {
  // Kept for PushButton6_Action, which copies it into the URL field.
  p_URL = url;
  StaticText3->SetText(StatusText(code) + "  /  " + fileName + "  /  " + sizeText);
}

void MItemInfoWindow::PushButton6_Action(pf::PushButton&) {
  // The test keeps the button from blanking the field when no URL has been stored.
  if (!p_URL.empty()) EditField1->SetText(p_URL);
}
