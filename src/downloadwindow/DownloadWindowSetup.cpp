// The transfer set-ups: the referer rule, the probe, the single-connection transfer and one
// segment, each filled from the current item's settings with the preferences as defaults.
//
// Every set-up bumps the window's set-up generation and marks the window running before it
// starts its object; a failure handler that runs inside the start (and stops the window or
// starts another item) leaves the generation or the running flag changed, and the closing
// steps then leave the window as the handler left it.

#include "app/LogModule.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/PreSplitCheck.h"
#include "downloadwindow/TransferSetup.h"
#include "http/RandomProxy.h"
#include "http/Url.h"
#include "platform/core/Clock.h"
#include "platform/text/Bytes.h"

namespace {

constexpr const char* kStopCaption = "中止";
constexpr const char* kDownloading = "ダウンロード中";

}  // namespace

DownloadWindow::Services& DownloadWindow::Hooks() {
  static Services s{.refererScript = {}, .randomProxy = [](std::string_view setting) {
                      return myglobal::MG_RandomProxy(setting);
                    }};
  return s;
}

TransferSetup DownloadWindow::CurrentItemSetup() const {
  return TransferSetup(p_ListInfo.get(), p_StageIndex, myglobal::Pref);
}

std::string DownloadWindow::MP_RefererSet(const std::string& url) {
  return CurrentItemSetup().Referer(url, Hooks().refererScript);
}

void DownloadWindow::MarkRunning(uint64_t generation) {
  if (generation != setupGeneration_ || !p_Run.Runs()) return;
  PushButton1->SetCaption(kStopCaption);
}

void DownloadWindow::MP_DownloadStart(bool fresh) {
  if (p_DownloadFolder.IsNil()) return;
  const std::string url = EditField1->Text();
  if (url.empty()) return;
  const TransferSetup item = CurrentItemSetup();
  const TransferSetup::Proxy proxy = item.ChooseProxy(Hooks().randomProxy);

  InfoDownloadSocket& probe = *InfoDownloadSocket1;
  probe.MP_Initialize();
  const std::string referer = MP_RefererSet(url);
  probe.TimeOut = item.TimeOutMs();
  probe.DownloadRestriction = item.DownloadRestriction();
  probe.RedirectKinsi = item.Int(TransferSetup::kRedirectCheck, myglobal::Pref.RedirectCheck);
  if (item.Has(TransferSetup::kSaveFileName))
    probe.SaveFileName = item.Text(TransferSetup::kSaveFileName);
  if (myglobal::Pref.KakuchoshiSuisoku == 1) probe.KakuchoshiCheck = true;
  if (myglobal::Pref.KakuchoshiHogo == 1) probe.KakuchoshiHogo = true;
  probe.UserAgent = item.UserAgent();
  probe.ServerChosenURL = url != MP_GivenURL();
  // On either back end: the single transfer takes what it carried (MP_SigleDownloadStart).
  probe.CarrySmallFile = true;
  SetLogins(probe, url);
  SetHeaderSlots(probe.CustomHeaderCheck, probe.CustomHeaderUse, probe.CustomHeader);
  if (item.Has(TransferSetup::kComment)) p_Comment = item.Text(TransferSetup::kComment);
  if (fresh) {
    p_BunkatsuMaeKakunin = false;
    p_BunkatsumaeHash.clear();
  } else if (p_BunkatsuMaeKakunin) {
    probe.ResumeCheck = true;  // the range probe of the split check
    probe.ResumeFileSize = PreSplitCheck::kProbeOffset;
    // Only the head is judged: a bounded range keeps the server from sending the rest of
    // the file into a connection that closes after its head.
    probe.RangeLength = PreSplitCheck::kSampleLength;
  }
  if (myglobal::Pref.HTTP11Connection == 1) {
    probe.HTTP11Check = true;
    if (myglobal::Pref.ZeroResume == 1) probe.HTTP11ZeroResume = true;
  }

  const uint64_t generation = ++setupGeneration_;
  p_Run.Enter(ItemRun::Phase::Probing);
  probe.MP_DownloadStart(url, p_DownloadFolder, proxy.host, proxy.port, referer);
  MarkRunning(generation);
}

void DownloadWindow::MP_SigleDownloadStart(bool /*fresh*/, bool useCurl) {
  const pf::FolderItem folder = p_DownloadFolder;
  MP_Stop();
  p_DownloadFolder = folder;
  if (p_DownloadFolder.IsNil()) return;
  const std::string url = EditField1->Text();
  if (url.empty()) return;
  const TransferSetup item = CurrentItemSetup();
  const TransferSetup::Proxy proxy = item.ChooseProxy(Hooks().randomProxy);
  const std::string referer = MP_RefererSet(url);
  p_Comment = item.Text(TransferSetup::kComment);
  p_Run.Single().target = pf::FolderItem();
  // What the probe read of a small file is this start's answer. On curl's road too: the
  // socket transfer takes it with every check it makes and nothing is asked again; where it
  // would ask (a resume, a form), curl asks for its own.
  transfer::CarriedAnswer carried = p_Attempt.TakeCarried();
  const bool ftp = pf::StartsWithText(url, "ftp://");
  const bool answered = !ftp && carried.For(url) && p_Attempt.ResumePartialName().empty() &&
                        item.Text(TransferSetup::kFormSendText).empty();
  if (ftp || (useCurl && !answered))
    return CurlSingleStart(item, url, proxy.host, proxy.port, referer);

  DownloadSocket& d = *DownloadSocket1;
  d.MP_Initialize();
  d.Carried = std::move(carried);
  const prefa& pref = myglobal::Pref;
  d.TimeOut = item.TimeOutMs();
  d.DirectorySave = item.Int(TransferSetup::kDirectoryDownload, pref.DirectoryDownload);
  d.ScriptSelDLFolder = pref.ScriptSelDLFolder;
  d.RedirectKinsi = item.Int(TransferSetup::kRedirectCheck, pref.RedirectCheck);
  d.CommentCheck = pref.FileComment;
  d.FileBufferSize = item.BufferBytes();
  d.SameFileName = item.Int(TransferSetup::kSameFileName, pref.SameFileName);
  d.SaveFilename = item.Text(TransferSetup::kSaveFileName);
  d.ItemURL = MP_ItemURL();
  d.ServerChosenURL = url != MP_GivenURL();
  if (!p_Attempt.ResumePartialName().empty()) {  // a retry resumes what an earlier try left
    d.SameFileName = 0;
    d.SaveFilename = p_Attempt.ResumePartialName();
    d.OwnPartial = true;
  }
  if (pref.KakuchoshiSuisoku == 1) d.KakuchoshiCheck = true;
  if (pref.KakuchoshiHogo == 1) d.KakuchoshiHogo = true;
  if (pref.ModifiedDate == 1) d.ModifiedDateCheck = true;
  d.DownloadRestriction = item.DownloadRestriction();
  d.UserAgent = item.UserAgent();
  SetLogins(d, url);
  d.CRCHash = item.Text(TransferSetup::kCRCHash);
  d.FormSendText = item.Text(TransferSetup::kFormSendText);
  SetHeaderSlots(d.CustomHeaderCheck, d.CustomHeaderUse, d.CustomHeader);
  if (pref.HTTP11Connection == 1) {
    d.HTTP11Check = true;
    if (pref.ZeroResume == 1) d.HTTP11ZeroResume = true;
  }

  const uint64_t generation = ++setupGeneration_;
  p_Run.Enter(ItemRun::Phase::Single);
  d.MP_DownloadStart(url, p_DownloadFolder, proxy.host, proxy.port, referer);
  MarkRunning(generation);
}

void DownloadWindow::MP_SegmentDownloadStart(int32_t index, double startOffset) {
  if (p_DownloadFolder.IsNil()) return;
  const std::string url = EditField1->Text();
  if (url.empty()) return;
  Member<SpeedDownloadSocket>* socket = SpeedDownloadSocket1.get(index);
  if (!socket) return;  // segments are 0 to 4
  const TransferSetup item = CurrentItemSetup();
  const TransferSetup::Proxy proxy = item.ChooseProxy(Hooks().randomProxy);
  const std::string referer = MP_RefererSet(url);
  if (item.Has(TransferSetup::kComment)) p_Comment = item.Text(TransferSetup::kComment);
  p_Attempt.SegmentAt(index).onCurl = CheckBox2->Value();
  if (MP_SegmentFileWhole(index)) {
    p_Run.Enter(ItemRun::Phase::Split);
    PushButton1->SetCaption(kStopCaption);
    StaticText4->SetText(kDownloading);
    return;
  }
  if (CheckBox2->Value())
    return CurlSegmentStart(index, startOffset, item, url, proxy.host, proxy.port, referer);

  SpeedDownloadSocket& s = *socket;
  s.MP_Initialize();
  const prefa& pref = myglobal::Pref;
  s.TimeOut = item.TimeOutMs();
  s.DirectorySave = item.Int(TransferSetup::kDirectoryDownload, pref.DirectoryDownload);
  s.ScriptSelDLFolder = pref.ScriptSelDLFolder;
  s.StartFileSize = static_cast<int64_t>(startOffset);
  s.SegmentSize = static_cast<int64_t>(p_Segment[static_cast<size_t>(index)]);
  s.RedirectKinsi = item.Int(TransferSetup::kRedirectCheck, pref.RedirectCheck);
  s.CommentCheck = pref.FileComment;
  s.FileBufferSize = item.BufferBytes();
  s.FinalSegmentCheck = index == 4;
  s.UserAgent = item.UserAgent();
  SetLogins(s, url);
  s.TrueFileName = p_FileName;
  s.SameFileName = item.Int(TransferSetup::kSameFileName, pref.SameFileName);
  s.SaveFileName = p_FileName;
  s.Version = p_Attempt.Version();
  SetHeaderSlots(s.CustomHeaderCheck, s.CustomHeaderUse, s.CustomHeader);

  const uint64_t generation = ++setupGeneration_;
  p_Run.Enter(ItemRun::Phase::Split);
  s.MP_DownloadStart(url, p_DownloadFolder, proxy.host, proxy.port, referer,
                     "segment" + std::to_string(index));
  if (generation != setupGeneration_ || !p_Run.Runs()) return;
  PushButton1->SetCaption(kStopCaption);
  StaticText4->SetText(kDownloading);
  p_SpeedTicks = static_cast<double>(pf::Ticks());
}

std::shared_ptr<const http::AttemptLogins> DownloadWindow::MP_AttemptLogins() {
  const auto& logins = p_Attempt.Logins();
  if (!logins || logins->GivenUrl() != MP_GivenURL())
    p_Attempt.SetLogins(
        std::make_shared<const http::AttemptLogins>(CurrentItemSetup().Logins(MP_GivenURL())));
  return p_Attempt.Logins();
}

void DownloadWindow::SetLogins(transfer::RequestSettings& r, const std::string& url) {
  SetLogins(r, url, MP_AttemptLogins());
}

void DownloadWindow::SetLogins(transfer::RequestSettings& r, const std::string& url,
                               const std::shared_ptr<const http::AttemptLogins>& logins) const {
  for (std::string& c : logins->CookiesFor(url)) r.SetCookie.push_back(std::move(c));
  for (std::string& c : TransferSetup::JarCookies(url, p_Cookie))
    r.SetCookie.push_back(std::move(c));
  if (const http::AttemptLogins::Login auth = logins->For(url); auth.set) {
    r.AuthorizationID = auth.id;
    r.AuthorizationPass = auth.password;
    r.AuthorizationOption = auth.option;
  }
  r.Logins = logins;
}

void DownloadWindow::SetHeaderSlots(bool& check, std::array<bool, 8>& use,
                                    std::array<std::string, 8>& header) const {
  const prefa& pref = myglobal::Pref;
  check = pref.CustomHeaderCheck == 1;
  for (size_t k = 0; k < 8; ++k) {
    use[k] = pref.CustomHeaderUse[k] == 1;
    header[k] = pref.CustomHeader[k];  // may hold several lines; the request splits them
  }
}
