/*
 * Runs one page fetch for a translation stage and carries the stage's result into the window's
 * queue. MP_SoceGet obtains a free socket, StartOn claims, configures and starts it, and the
 * socket later calls MP_Soce with the page. The stage then asks for a further page, yields address
 * lines for the queue, or yields nothing, which releases the waiting item. The window may close at
 * many points along this path, so WindowAlive is tested again before the window is used after such
 * a point.
 */
#include "fetch/SoceGetThread.h"

#include "app/LogModule.h"
#include "app/myNTFCF.h"
#include "fetch/FetchPrefs.h"
#include "fetch/PageSourceWindow.h"
#include "fetch/SoceGetHTTPSocket.h"
#include "http/Authorization.h"
#include "http/SafeName.h"
#include "http/Url.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"
#include "scripts/URLTranslationRunners.h"

namespace {

// Item fields the result writes (ItemSettingsRecord).
constexpr int kURL = 0, kReferer = 7, kCookie = 15, kFileName = 20, kComment = 24;

// Results are split at CR, so CRLF text leaves an LF at the head of later fields: "a\r\nb" has
// "\nb" as its second.
std::string WithoutLF(std::string text) {
  std::erase(text, '\n');
  return text;
}

}  // namespace

void SoceGetThread::Run() {
  MP_SoceGet();
}

// The raw pointer cannot show that its window is gone; the weak reference expires with the window.
bool SoceGetThread::WindowAlive() const {
  return p_DownloadWindowS && !p_WindowLife.expired();
}

// Returns null only when the window has gone; while all sockets are taken it keeps looking.
SoceGetHTTPSocket* SoceGetThread::TakeSocket() {
  for (;;) {
    for (int k = 0; k < PageSourceWindow::kSourceSockets; ++k) {
      if (!WindowAlive()) return nullptr;
      SoceGetHTTPSocket* s = p_DownloadWindowS->MP_SourceSocket(k);
      // Test and claim with no turn between them: no other fetch can take it meanwhile.
      if (s && !s->p_ActiveCheck) return s;
      pf::Thread::Yield();
    }
    // Every socket is taken: wait a little before the next pass rather than spin.
    pf::Thread::Sleep(10);
  }
}

void SoceGetThread::MP_SoceGet() {
  if (!WindowAlive()) return;
  p_DownloadWindowS->MP_ShowBusy(true);
  // The grant may come long after this method returns; the shared pointer it captures keeps the
  // thread alive until then.
  const auto self = std::static_pointer_cast<SoceGetThread>(shared_from_this());
  // The window's line hands out its sockets in turn; without one, the fetch looks itself.
  if (p_DownloadWindowS->MP_ClaimSourceSocket([self](SoceGetHTTPSocket& s) { self->StartOn(s); }))
    return;
  if (SoceGetHTTPSocket* s = TakeSocket()) StartOn(*s);
}

void SoceGetThread::StartOn(SoceGetHTTPSocket& s) {
  if (!WindowAlive()) return;
  // The reset must precede the claim: the socket's MP_Initialize calls Released when p_ActiveCheck
  // is set, which would announce this socket as free.
  s.MP_Initialize();
  s.p_ActiveCheck = true;
  // From here the socket co-owns this object, so it still exists when the page arrives.
  s.p_Thread = std::static_pointer_cast<SoceGetThread>(shared_from_this());
  s.p_ContentsCheck = true;
  p_HTTPSocket = &s;
  p_DownloadWindowS->MP_ShowBusy(true);
  // Configure also fills p_Proxy, p_ProxyPort and p_Referer, so it has to run before they are
  // passed on below.
  Configure(s);
  s.MP_DownloadStart(p_URL, pf::FolderItem(), p_Proxy, p_ProxyPort, p_Referer);
}

void SoceGetThread::Configure(SoceGetHTTPSocket& s) {
  const prefa& pref = myglobal::Pref;
  s.FormSendText = p_FormSendText;
  // Only the name and value are sent: "id=5; path=/" becomes "id=5".
  for (const std::string& c : p_Cookie) s.SetCookie.push_back(c.substr(0, c.find(';')));
  // A proxy already given to the fetch takes precedence over the preference.
  if (p_Proxy.empty() && pref.ProxyCheck == 1) {
    const FetchPrefs::Proxy proxy = FetchPrefs::ChooseProxy();
    p_Proxy = proxy.host;
    p_ProxyPort = proxy.port;
  }
  if (p_Referer.empty()) p_Referer = MP_RefererSet(p_URL);
  s.TimeOut = pref.TimeOut * 1000.0;
  s.RedirectKinsi = pref.RedirectCheck;
  if (pref.UserAgentCheck == 1) s.UserAgent = pref.UserAgent;
  if (pref.AuthorizationCheck == 1) {
    std::string id, password;
    if (myglobal::MG_Authorization(p_URL, id, password)) {
      s.AuthorizationID = id;
      s.AuthorizationPass = password;
    }
    // Copied even when MG_Authorization finds nothing for the address.
    s.AuthorizationOption = pref.AuthorizationOption;
  }
  s.CustomHeaderCheck = pref.CustomHeaderCheck == 1;
  for (size_t k = 0; k < 8; ++k) {
    s.CustomHeaderUse[k] = pref.CustomHeaderUse[k] == 1;
    s.CustomHeader[k] = pref.CustomHeader[k];
  }
  if (pref.HTTP11Connection == 1) {
    s.HTTP11Check = true;
    if (pref.ZeroResume == 1) s.HTTP11ZeroResume = true;
  }
  if (p_HeaderCheck) s.HeaderCheck = true;
}

std::string SoceGetThread::MP_RefererSet(const std::string& url) const {
  // False means that prefa.RefererCheck does not suppress the referer here, unlike in
  // myHttpSocket.
  return FetchPrefs::RefererFor(url, false);
}

void SoceGetThread::MP_Soce(const std::string& page, const std::string& finalURL,
                            const std::string& newCookie) {
  if (!WindowAlive()) return;
  PageSourceWindow& w = *p_DownloadWindowS;
  // The stage may start further fetches or close the window; this fetch stays until it ends.
  const auto keep = shared_from_this();
  std::string cookie;
  if (p_HTTPSocket && !p_HTTPSocket->Cookie.empty()) {
    // A copy, so the loop does not depend on the socket's own list while the window is being
    // called.
    const std::vector<std::string> received = p_HTTPSocket->Cookie;
    for (const std::string& entry : received) w.MP_CookieAppend(entry);
    cookie = newCookie;
  }
  // The stage works on a copy of the jar, which is written back only once the window is known to
  // have survived the script.
  std::vector<std::string> windowCookies = w.MP_CookieJar();
  std::string fileNames, referer;
  bool sourceGetCheck = false, headerCheck = false;
  const std::string result = myglobal::MG_ScriptGetSource(
      page, p_URL, fileNames, p_ScriptName, sourceGetCheck, p_SplitNo, p_OriginalURL, p_Container,
      finalURL, headerCheck, p_FormSendText, windowCookies, cookie, referer, &w, p_Comment);
  if (!WindowAlive()) return;
  w.MP_CookieJar() = windowCookies;
  w.MP_CookieReload();
  w.MP_SetTitle(w.MP_CookieJar().empty() ? "Downloader" : "◆Downloader◆");
  // Either flag means that the result is the address of a further page, not lines for the queue.
  if (sourceGetCheck || headerCheck) {
    if (!result.empty()) {
      w.MP_SourceGetThread(result, p_SplitNo, p_ScriptName, p_OriginalURL, p_Container, headerCheck,
                           p_FormSendText, p_Comment);
      return;
    }
    // A further page without an address would leave the item waiting for ever.
    LogModule::MG_ErrorLogPrint("URL Translation Error - " + http::RemoveUserInfo(p_OriginalURL));
    return MP_EmptyResult();
  }
  if (result.empty()) return MP_EmptyResult();
  MP_AddressLines(result, fileNames, referer, cookie);
}

void SoceGetThread::MP_AddressLines(const std::string& result, const std::string& fileNames,
                                    const std::string& referer, const std::string& cookie) {
  const int32_t n = myNTFCF::MG_countFields(result, "\r");
  if (!WindowAlive()) return;
  // Taken before the first item is added, so that MP_ArrivedSince covers the whole batch.
  const double mark = p_DownloadWindowS->MP_ArrivalMark();
  bool rewritten = false;
  for (int32_t i = 1; i <= n; ++i) {
    if (!WindowAlive()) return;
    PageSourceWindow& w = *p_DownloadWindowS;
    w.MP_ShowBusy(false);
    const std::string line = myNTFCF::MG_nthField(result, "\r", i);
    // A name from a page or a script is one file name inside the download folder.
    const std::string name =
        http::SafePathComponent(WithoutLF(myNTFCF::MG_nthField(fileNames, "\r", i)));
    // Only the first line may replace the waiting item, and only while that item is still current
    // in a running queue. For three lines, the first rewrites it and the other two are added; if
    // the user has moved on, all three are added.
    const bool rewrite = myglobal::Pref.URLTranslationTiming != 0 && i == 1 &&
                         w.MP_QueueRunning() && w.MP_CurrentItemKey() == p_ItemKey;
    if (!rewrite) {
      w.MP_AddDownloadItem(line, referer, name, cookie, p_Comment);
      continue;
    }
    w.MP_SetCurrentURL(WithoutLF(line));
    w.MP_SetCurrentField(kURL, WithoutLF(line));
    w.MP_SetCurrentField(kReferer, referer);
    w.MP_SetCurrentField(kFileName, name);
    w.MP_SetCurrentField(kCookie, cookie);
    w.MP_SetCurrentField(kComment, p_Comment);
    rewritten = true;
  }
  if (!WindowAlive()) return;
  // The page's items are on disk before the rewritten item starts.
  p_DownloadWindowS->MP_ArrivedSince(mark, rewritten);
  // Without a rewritten item the queue is not waiting on this result, so it is not advanced.
  if (rewritten && WindowAlive()) p_DownloadWindowS->MP_DownloadSelect2(false);
}

void SoceGetThread::MP_EmptyResult() {
  if (!WindowAlive()) return;
  PageSourceWindow& w = *p_DownloadWindowS;
  w.MP_ShowBusy(false);
  // A late answer must not clear another item, nor start a queue the user stopped.
  if (!w.MP_QueueRunning() || w.MP_CurrentItemKey() != p_ItemKey) return;
  // Both the edit field and the record are emptied before the queue is told to go on.
  w.MP_SetCurrentURL("");
  w.MP_SetCurrentField(kURL, "");
  w.MP_DownloadSelect2(false);
}

void SoceGetThread::MP_SoceEnded(const std::string& reason) {
  LogModule::MG_ErrorLogPrint("URL Translation Error - " + reason + " " +
                              http::RemoveUserInfo(p_URL));
  MP_EmptyResult();
}
