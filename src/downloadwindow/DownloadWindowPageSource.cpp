// The window's side of URL translation and the page-source fetches: what the runners and the
// fetch threads may change of the window, the start of a fetch, and the handlers of the ten
// page-source sockets (busy wheel and the HTTP debug log).

#include "app/LogWindowBase.h"
#include "app/myglobal.h"
#include "downloadwindow/DownloadWindow.h"
#include "downloadwindow/ItemStore.h"
#include "fetch/DebugText.h"
#include "fetch/FetchPrefs.h"
#include "fetch/SoceGetThread.h"
#include "http/Cookie.h"
#include "prefs/Pref.h"
#include "scripts/URLTranslationRunners.h"

namespace {

// All three settings must agree, and Debug must be exactly 1. Handlers ask here before calling
// DebugBlock, so nothing is masked or written while logging is off.
bool HttpDebugOn() {
  return myglobal::Pref.Debug == 1 && myglobal::g_LogwindowCheck && myglobal::Pref.DebugHTTPLog;
}

// Header, body, each closed by a line end; the log's own line end after it leaves an empty
// line between blocks.
void DebugBlock(const std::string& title, const std::string& text) {
  // Without a log window the block is dropped. Only the text goes through MaskSecrets, not the
  // title, so nothing confidential belongs in a title.
  if (pf::Ref<LogWindowBase> log = LogWindowBase::Open())
    log->MP_print(title + myglobal::CL + DebugText::MaskSecrets(text) + myglobal::CL);
}

std::string AddressLine(const SoceGetHTTPSocket& s) {
  return "Address: " + s.Address + "  Port: " + std::to_string(s.Port);
}

}  // namespace

// MP_DownloadSelect2 reads this flag when it picks how to start the item, and clears it on taking
// that branch. MP_StartPush clears it too, so it has to be set after the press that starts the
// queue.
void DownloadWindow::MP_SplitOverOneConnection() {
  p_itijiBunkatsuDLStop = true;
}

void DownloadWindow::MP_TickSplitBox() {
  if (CheckBox1.Exists()) CheckBox1->SetValue(true);
}

SoceGetHTTPSocket* DownloadWindow::MP_SourceSocket(int index) {
  return SoceGetHTTPSocket1.get(index);
}

// The pool hands over a slot number, not a socket; a slot without a socket is passed over and
// grant is not called. The result is true either way, so it tells the caller nothing about the
// grant.
bool DownloadWindow::MP_ClaimSourceSocket(std::function<void(SoceGetHTTPSocket&)> grant) {
  p_SourcePool.Claim([this, grant = std::move(grant)](int slot) {
    if (SoceGetHTTPSocket* s = SoceGetHTTPSocket1.get(slot)) grant(*s);
  });
  return true;
}

// The pool is told first, then each socket is reset, whether or not a claim holds it.
// myHttpSocket1 lies outside the pool and needs its own reset.
void DownloadWindow::MP_AbortFetches() {
  p_SourcePool.AbortAll();
  for (int k = 0; k < SoceGetHTTPSocket1.Count; ++k)
    if (SoceGetHTTPSocket* s = SoceGetHTTPSocket1.get(k)) s->MP_Initialize();
  if (!myHttpSocket1.IsNil()) myHttpSocket1->MP_Initialize();
}

void DownloadWindow::MP_ShowBusy(bool visible) {
  if (ChasingArrows1.Exists()) ChasingArrows1->SetVisible(visible);
}

void DownloadWindow::MP_SetTitle(const std::string& title) {
  SetTitle(title);
}

// An empty URL field means there is no current item: the key is then empty, even though
// p_StageIndex may still hold the last one.
std::string DownloadWindow::MP_CurrentItemKey() const {
  return EditField1.Exists() && !EditField1->Text().empty() ? p_StageIndex : std::string();
}

// Changes the field alone. The item's record keeps its old URL until field 0 is written as well,
// as through MP_SetCurrentField.
void DownloadWindow::MP_SetCurrentURL(const std::string& url) {
  if (EditField1.Exists()) EditField1->SetText(url);
}

void DownloadWindow::MP_SetCurrentField(int field, const std::string& value) {
  if (p_ListInfo) p_ListInfo->Value(ItemStore::Key(p_StageIndex, field), value);
}

// The mark is the LabelCount value noted before items were added. The current item's key goes
// along only if its own record changed; an empty key means it did not.
void DownloadWindow::MP_ArrivedSince(double mark, bool currentChanged) {
  MP_ListArrived(mark, {}, currentChanged ? p_StageIndex : std::string());
}

// The script may rewrite fileName and referer in place, and it sees the window's own cookies. If
// it asks for a page source or a header check, its result is the address to fetch, and
// fetchStarted tells the caller that more is to come.
QueueHooks::Translation DownloadWindow::MP_ScriptTranslation(const std::string& url,
                                                             std::string& fileName,
                                                             std::string& referer) {
  bool sourceGetCheck = false, headerCheck = false;
  std::string scriptName, container, formText, comment;
  int32_t splitNo = 0;
  QueueHooks::Translation t;
  t.result = myglobal::MG_ScriptURLTranslation(url, sourceGetCheck, fileName, scriptName, splitNo,
                                               container, headerCheck, formText, this, referer,
                                               p_Cookie, comment);
  if (sourceGetCheck || headerCheck) {
    MP_SourceGetThread(t.result, splitNo, scriptName, url, container, headerCheck, formText,
                       comment);
    t.fetchStarted = true;
  }
  return t;
}

// Everything the fetch needs is set on the thread object before Start, because the window may move
// on to another item while the fetch runs.
void DownloadWindow::MP_SourceGetThread(const std::string& url, int32_t splitNo,
                                        const std::string& scriptName,
                                        const std::string& originalURL,
                                        const std::string& container, bool headerCheck,
                                        const std::string& formText, const std::string& comment) {
  auto thread = std::make_shared<SoceGetThread>();
  thread->p_DownloadWindowS = this;
  thread->p_WindowLife = PageSourceLife();
  const FetchPrefs::Proxy proxy = FetchPrefs::ChooseProxy();
  thread->p_Proxy = proxy.host;
  thread->p_ProxyPort = proxy.port;
  thread->p_Referer = MP_RefererSet(EditField1.Exists() ? EditField1->Text() : std::string());
  // The fragment is not sent to a server: "page.html#top" becomes "page.html". Without a '#', find
  // gives npos and substr keeps the whole text.
  thread->p_URL = url.substr(0, url.find('#'));
  thread->p_ScriptName = scriptName;
  thread->p_SplitNo = splitNo;
  thread->p_OriginalURL = originalURL;
  thread->p_Container = container;
  thread->p_HeaderCheck = headerCheck;
  thread->p_FormSendText = formText;
  thread->p_Comment = comment;
  thread->p_ItemKey = MP_CurrentItemKey();
  // Only entries that MG_Cookie matches to the fetched URL go along, and of those only what
  // follows the \x01 mark. An entry "x\x01a=1" yields "a=1"; a matching one without the mark adds
  // an empty string.
  for (const std::string& entry : p_Cookie) {
    if (!myglobal::MG_Cookie(thread->p_URL, entry)) continue;
    const size_t mark = entry.find('\x01');
    thread->p_Cookie.push_back(mark == std::string::npos ? std::string() : entry.substr(mark + 1));
  }
  // Shown before Start, so that a fetch ending at once cannot have its hiding undone by this call.
  MP_ShowBusy(true);
  thread->Start();
}

void DownloadWindow::SoceGetHTTPSocket1_Connected(Member<SoceGetHTTPSocket>& socket) {
  if (!p_BackgroundMode) MP_ShowBusy(true);
  if (HttpDebugOn())
    DebugBlock("---Connected---------------------------------------", AddressLine(socket));
}

// Hides the wheel in background mode too, which is harmless where it was not shown.
void DownloadWindow::SoceGetHTTPSocket1_DownloadError(Member<SoceGetHTTPSocket>&, int,
                                                      const std::string&, const std::string&,
                                                      const std::string&, const std::string&) {
  MP_ShowBusy(false);
}

void DownloadWindow::SoceGetHTTPSocket1_DownloadInfo(Member<SoceGetHTTPSocket>&, double,
                                                     const std::string&, int, const std::string&,
                                                     const std::string&,
                                                     const std::optional<pf::Date>&) {
  if (!p_BackgroundMode) MP_ShowBusy(false);
}

void DownloadWindow::SoceGetHTTPSocket1_Get(Member<SoceGetHTTPSocket>&,
                                            const std::string& request) {
  if (HttpDebugOn()) DebugBlock("---Send------------------------------------", request);
}

// Runs once per chunk, so one answer can fill several Receive blocks in the log.
void DownloadWindow::SoceGetHTTPSocket1_GotData(Member<SoceGetHTTPSocket>&,
                                                const std::string& chunk) {
  if (HttpDebugOn()) DebugBlock("---Receive-----------------------------------", chunk);
}

void DownloadWindow::SoceGetHTTPSocket1_Error(Member<SoceGetHTTPSocket>& socket) {
  if (HttpDebugOn())
    DebugBlock("---DisConnected---------------------------------------", AddressLine(socket));
}
