#include "fetch/SoceGetHTTPSocket.h"

#include "fetch/PageSourceWindow.h"
#include "fetch/SoceGetThread.h"
#include "platform/text/Bytes.h"

SoceGetHTTPSocket::SoceGetHTTPSocket() {
  Soce = [this](InfoDownloadSocket&, const std::string& page) { Event_Soce(page); };
  pf::TCPSocket::Error = [this](pf::TCPSocket&) { Event_BaseError(); };
}

void SoceGetHTTPSocket::MP_Initialize() {
  const bool taken = p_ActiveCheck;
  InfoDownloadSocket::MP_Initialize();
  if (taken && Released) Released(*this);
}

void SoceGetHTTPSocket::Event_Soce(const std::string& page) {
  // The thread may start the next fetch on this very socket; it must not vanish meanwhile.
  const std::shared_ptr<SoceGetThread> thread = p_Thread;
  if (thread) thread->MP_Soce(page, ORiginalURL, p_NewCookie);
}

void SoceGetHTTPSocket::Event_BaseError() {
  if (p_Thread && p_Thread->p_DownloadWindowS && !p_Thread->p_WindowLife.expired())
    p_Thread->p_DownloadWindowS->MP_ShowBusy(false);
  if (Error) Error(*this);
}

void SoceGetHTTPSocket::Event_Error() {
  // The server closed the connection before the page it announced was complete: that is a
  // failed fetch (what came is still delivered), not a page.
  const bool framed =
      !HeaderCheck && CurrentPhase() == Phase::Body && (Chunked() || BodyLength() > 0);
  if (LastErrorCode() == pf::kSocketLostConnection && framed && !p_SoceEventCheck) {
    const Token t = Take();
    pf::TCPSocket::Event_Error();
    if (!Current(t)) return;
    return MP_Error(transfer::DownloadErrorCode::SocketError, 0);
  }
  InfoDownloadSocket::Event_Error();
}

bool SoceGetHTTPSocket::TakeRedirect(const std::string& target) {
  if (!pf::StartsWithText(target, "ftp://")) return false;
  const std::shared_ptr<SoceGetThread> thread = p_Thread;
  MP_Initialize();
  if (thread) thread->MP_SoceEnded("redirect to ftp");
  return true;
}
