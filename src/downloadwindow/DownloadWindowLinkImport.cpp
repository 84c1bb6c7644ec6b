// Link import: the quick menu's fetch of one page with myHttpSocket1, whose page goes to the
// window's link extraction.

#include "downloadwindow/DownloadWindow.h"
#include "fetch/FetchPrefs.h"
#include "http/Authorization.h"
#include "links/ExtractorThread.h"
#include "prefs/Pref.h"

void DownloadWindow::MP_HTTPGet(const std::string& url) {
  myHttpSocket& s = *myHttpSocket1;
  const prefa& pref = myglobal::Pref;
  // A fetch still running is given up: one socket serves one fetch at a time.
  if (s.CurrentPhase() != transfer::HttpExchange::Phase::Idle) s.MP_Initialize();
  if (pref.UserAgentCheck == 1) s.UserAgent = pref.UserAgent;
  s.Referer = myHttpSocket::MP_RefererSet(url);
  if (pref.AuthorizationCheck == 1) {
    std::string id, password;
    if (myglobal::MG_Authorization(url, id, password)) {
      s.AuthorizationID = id;
      s.AuthorizationPass = password;
    }
    s.AuthorizationOption = pref.AuthorizationOption;
  }
  s.RedirectKinsi = pref.RedirectCheck;
  s.CustomHeaderCheck = pref.CustomHeaderCheck == 1;
  for (size_t k = 0; k < 8; ++k) {
    s.CustomHeaderUse[k] = pref.CustomHeaderUse[k] == 1;
    s.CustomHeader[k] = pref.CustomHeader[k];
  }
  const FetchPrefs::Proxy proxy = FetchPrefs::ChooseProxy();
  s.meso_HttpGet(url, proxy.port, proxy.host, "");
}

void DownloadWindow::myHttpSocket1_Connected(myHttpSocket&) {
  MP_ShowBusy(true);
}

void DownloadWindow::myHttpSocket1_Error(myHttpSocket&) {
  MP_ShowBusy(false);
}

void DownloadWindow::myHttpSocket1_URLkanryou(myHttpSocket&, const std::string& page,
                                              const std::string& url, const std::string& cookies) {
  if (ExtractorThread1.IsNil()) return;
  ExtractorThread& t = *ExtractorThread1;
  if (t.State() != pf::Thread::States::NotRunning) t.Kill();
  t.inURL = url;
  t.inHTMLSource = page;
  t.inCookie = cookies;
  t.Start();
}
