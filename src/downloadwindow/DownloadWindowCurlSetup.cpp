// The curl branches of the single and the segment set-up: the window's curl shells filled
// from the current item's settings, the preferences as defaults, then started.

#include <algorithm>

#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/TransferSetup.h"
#include "platform/core/Clock.h"
#include "transfer/curlShell.h"

void DownloadWindow::CurlSetup(curlShell& c, const TransferSetup& item, const std::string& url) {
  const prefa& pref = myglobal::Pref;
  c.DirectorySave = item.Int(TransferSetup::kDirectoryDownload, pref.DirectoryDownload);
  c.ScriptSelDLFolder = pref.ScriptSelDLFolder;
  // Whole seconds: curl's connect time-out, and how long a stalled transfer may wait.
  c.SetTimeOut(std::max(0, item.Int(TransferSetup::kTimeOut, pref.TimeOut)));
  c.SameFileName = item.Int(TransferSetup::kSameFileName, pref.SameFileName);
  c.RedirectKinsi = item.Int(TransferSetup::kRedirectCheck, pref.RedirectCheck);
  c.UserAgent = item.UserAgent();
  // The same login and cookies as the sockets' requests to `url`: the preferences' pair is
  // only the default of the item settings, never sent by itself to wherever a segment goes.
  SetLogins(c, url);
  if (pref.LimitSpeedCheck == 1) c.LimitSpeed = pref.LimitSpeed;
  SetHeaderSlots(c.CustomHeaderCheck, c.CustomHeaderUse, c.CustomHeader);
}

void DownloadWindow::CurlSingleStart(const TransferSetup& item, const std::string& url,
                                     const std::string& proxyHost, int proxyPort,
                                     const std::string& referer) {
  if (p_OS9check || !curlShell1) return;
  curlShell& c = *curlShell1;
  c.MP_Initialize();
  c.SetMode(1);
  CurlSetup(c, item, url);
  const prefa& pref = myglobal::Pref;
  c.SaveFileName = item.Text(TransferSetup::kSaveFileName);
  if (pref.KakuchoshiSuisoku == 1) c.KakuchoshiCheck = true;
  if (pref.KakuchoshiHogo == 1) c.KakuchoshiHogo = true;
  if (pref.ModifiedDate == 1) c.ModifiedDateCheck = true;
  c.DownloadRestriction = item.DownloadRestriction();
  c.CRCHash = item.Text(TransferSetup::kCRCHash);
  c.FormSendText = item.Text(TransferSetup::kFormSendText);
  c.OwnPartialName = p_Attempt.ResumePartialName();
  c.ItemURL = MP_ItemURL();
  c.ServerChosenURL = url != MP_GivenURL();

  const uint64_t generation = ++setupGeneration_;
  p_Run.Enter(ItemRun::Phase::Single);
  c.MP_DownloadStart(url, p_DownloadFolder, proxyHost, proxyPort, referer);
  MarkRunning(generation);
}

void DownloadWindow::CurlSegmentStart(int32_t index, double startOffset, const TransferSetup& item,
                                      const std::string& url, const std::string& proxyHost,
                                      int proxyPort, const std::string& referer) {
  Member<curlShell>* shell = SpeedcurlShell.get(index);
  if (!shell) return;
  curlShell& s = *shell;
  s.MP_Initialize();
  CurlSetup(s, item, url);
  s.StartFileSize = startOffset;
  s.SegmentSize = p_Segment[static_cast<size_t>(index)];
  s.FinalSegmentCheck = index == 4;
  s.SaveFileName = p_FileName;
  s.BunkatuCheck = true;
  s.FileName = "segment" + std::to_string(index);
  s.Version = p_Attempt.Version();

  const uint64_t generation = ++setupGeneration_;
  p_Run.Enter(ItemRun::Phase::Split);
  s.MP_DownloadStart(url, p_DownloadFolder, proxyHost, proxyPort, referer);
  if (generation != setupGeneration_ || !p_Run.Runs()) return;
  PushButton1->SetCaption("中止");
  StaticText4->SetText("ダウンロード中");
  p_SpeedTicks = static_cast<double>(pf::Ticks());
}
