#include "transfer/InfoDownloadSocket.h"

#include "http/Kakuchoshi.h"
#include "http/SafeName.h"
#include "http/URIed.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "transfer/FileNameGuess.h"
#include "transfer/HttpRequest.h"
#include "transfer/ReasonText.h"
#include "transfer/RedirectCookies.h"

namespace {

constexpr std::size_t kPageLimit = 102400;  // a plain page is delivered once it exceeds this

}  // namespace

InfoDownloadSocket::InfoDownloadSocket() {
  timer_.p_Socket = this;
}

InfoDownloadSocket::~InfoDownloadSocket() {
  *alive_ = false;
}

void InfoDownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("InfoDownloadSocket", "MP_Initialize", [&] {
    Close();
    timer_.Stop();
    ++request_;
    Secure = false;
    DownloadFolder = {};
    ModifiedDate.reset();
    p_ActiveCheck = p_ContentsCheck = ConnectionCheck = HeaderCheck = ResumeCheck = false;
    KakuchoshiCheck = KakuchoshiHogo = CustomHeaderCheck = HTTP11Check = HTTP11ZeroResume = false;
    DirectorySaveCheck = SSLcheck = ChunkCheck = p_SoceEventCheck = answered_ = false;
    SaveFileName.clear();
    FormSendText.clear();
    HeaderSoce.clear();
    p_RedirectSoce.clear();
    p_Buffer.clear();
    p_NewCookie.clear();
    UserAgent.clear();
    AuthorizationID.clear();
    AuthorizationPass.clear();
    ORiginalURL.clear();
    firstURL_.clear();
    FileName.clear();
    Referer.clear();
    Proxy.clear();
    ProxyPort = 0;
    DownloadRestriction = 0;
    ResumeFileSize = 0;
    TotalFileSize = -1;
    RedirectKinsi = AuthorizationOption = RedirectCount = AuthorizationCount = 0;
    bodyBytes_ = 0;
    SetCookie.clear();
    Cookie.clear();
    ownerCookies_.clear();
    CustomHeader = {};
    CustomHeaderUse = {};
    CRLF = "\r\n";
    head_.Clear();
    decoder_.Clear();
  });
}

void InfoDownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                          const std::string& proxyHost, int proxyPort,
                                          const std::string& referer) {
  ORiginalURL = url;
  DownloadFolder = folder;
  Proxy = proxyHost;
  ProxyPort = proxyPort;
  Referer = referer;
  SSLcheck = pf::StartsWithText(url, "https://");
  if (!SSLcheck && !pf::StartsWithText(url, "http://")) return MP_Error(2, 0);
  if (const int code = target_.Prepare(url, proxyHost, proxyPort)) return MP_Error(code, 0);
  if (target_.url.hasUserInfo) {
    AuthorizationID = target_.url.User();
    AuthorizationPass = target_.url.Password();
    AuthorizationOption = 1;
  }
  if (firstURL_.empty()) {
    firstURL_ = url;
    ownerCookies_ = SetCookie;
  }
  FileName = !SaveFileName.empty() ? http::SafePathComponent(SaveFileName)
                                   : transfer::NameFromPath(target_.url.path);
  MP_DownloadStart2();
}

void InfoDownloadSocket::MP_DownloadStart2() {
  ++request_;
  head_.Clear();
  decoder_.Clear();
  answered_ = false;
  ChunkCheck = false;
  bodyBytes_ = 0;
  Address = target_.connectHost;
  Port = target_.connectPort;
  Secure = SSLcheck;
  // https through a proxy: TLS with the origin inside a CONNECT tunnel, never with the proxy
  // itself, and never a plain request that would show the URL, cookies and credentials.
  const bool tunnel = SSLcheck && target_.viaProxy;
  TunnelHost = tunnel ? target_.url.host : std::string();
  TunnelPort = tunnel ? target_.url.EffectivePort() : 0;
  timer_.Arm(TimeOut);
  Connect();
}

void InfoDownloadSocket::Event_Connected() {
  pf::TCPSocket::Event_Connected();
  CRLF = "\r\n";
  p_ActiveCheck = true;
  ConnectionCheck = true;
  MP_GET(AuthorizationCount >= 1);
}

void InfoDownloadSocket::MP_GET(bool withAuthorization) {
  transfer::HttpRequest r;
  r.method = HeaderCheck ? "HEAD" : !FormSendText.empty() ? "POST" : "GET";
  // Inside a tunnel the origin is asked directly: origin form, not the proxy's absolute URI.
  r.target = URIed::MG_URLEncode(TunnelHost.empty() ? target_.target : target_.url.path);
  r.http11 = HTTP11Check || ResumeCheck;
  if (ResumeCheck)
    r.rangeFrom = static_cast<int64_t>(ResumeFileSize);
  else if (HTTP11Check && HTTP11ZeroResume)
    r.rangeFrom = 0;
  r.host = target_.hostLine;
  transfer::AddHeaderSlots(r, UserAgent, Referer, CustomHeaderCheck, CustomHeaderUse, CustomHeader);
  r.cookie = transfer::CookieValue(SetCookie, true);
  const bool sendAuth =
      !AuthorizationPass.empty() &&
      (AuthorizationOption == 1 || (AuthorizationOption == 0 && withAuthorization));
  if (sendAuth) r.authorization = transfer::BasicAuthorization(AuthorizationID, AuthorizationPass);
  r.body = FormSendText;
  const std::string text = r.Build();
  if (Get) {
    const auto token = alive_;
    const auto request = request_;
    Get(*this, text);
    if (!*token || !StillCurrent(request)) return;
  }
  Write(text);
  FormSendText.clear();
}

void InfoDownloadSocket::Event_DataAvailable() {
  timer_.Arm(TimeOut);
  const std::string read = ReadAll();
  const auto token = alive_;
  const auto request = request_;
  if (GotData) {
    GotData(*this, read);
    if (!*token || !StillCurrent(request)) return;
  }
  if (head_.Current() != transfer::ResponseHead::State::Complete) return OnHead(read);
  OnBody(read, false);
}

void InfoDownloadSocket::OnHead(const std::string& read) {
  HeaderSoce += read;
  if (p_ContentsCheck) p_Buffer += read;
  switch (head_.Feed(read)) {
    case transfer::ResponseHead::State::Incomplete:
      return;
    case transfer::ResponseHead::State::NotHttp:
    case transfer::ResponseHead::State::TooLarge:
      return MP_Error(5, 0);
    case transfer::ResponseHead::State::Complete:
      break;
  }
  const std::string_view body = std::string_view(read).substr(head_.Consumed());
  const int status = head_.Status();
  if (status >= 300 && status <= 309) return MP_Header30X();
  if (status == 401) return MP_Header401();
  if (status == 200 || status == 206) {
    const auto token = alive_;
    const auto request = request_;
    MP_Header200(head_.Http11() ? 1 : 0, status);
    if (!*token || !StillCurrent(request)) return;  // reset or restarted by the handler
    if (!p_ContentsCheck) return Disconnect();
    if (ChunkCheck) p_Buffer.clear();  // a chunked page is the decoded body alone
    return OnBody(body, !ChunkCheck);
  }
  switch (status) {
    case 400:
      return MP_Error(7, status);
    case 403:
      return MP_Error(8, status);
    case 404:
      return MP_Error(9, status);
    case 416:
      return MP_Error(6, status);
    default:
      return MP_Error(5, status);
  }
}

void InfoDownloadSocket::OnBody(std::string_view body, bool collected) {
  if (!p_ContentsCheck || p_SoceEventCheck || !answered_) return;
  MP_SoceSave(body, collected);
}

void InfoDownloadSocket::MP_SoceSave(std::string_view body, bool collected) {
  pf::CatchAtEnd("InfoDownloadSocket", "MP_SoceSave", [&] {
    if (ChunkCheck) {
      decoder_.Feed(body, [&](std::string_view d) { p_Buffer.append(d); });
      if (decoder_.Done() || decoder_.Failed()) DeliverPage();
      return;
    }
    if (!collected) p_Buffer.append(body);
    bodyBytes_ += static_cast<int64_t>(body.size());
    // The body is counted from the end of the head; the page itself keeps the head.
    if ((TotalFileSize >= 0 && bodyBytes_ >= TotalFileSize) || p_Buffer.size() > kPageLimit)
      DeliverPage();
  });
}

void InfoDownloadSocket::DeliverPage() {
  if (p_SoceEventCheck) return;
  const auto token = alive_;
  const auto request = request_;
  if (Soce) Soce(*this, p_Buffer);
  if (!*token || !StillCurrent(request)) return;
  p_SoceEventCheck = true;
  Disconnect();
}

void InfoDownloadSocket::MP_Header30X() {
  p_RedirectSoce += HeaderSoce;
  if (RedirectKinsi >= 1) return MP_Error(13, 0);
  if (RedirectCount >= 6) return MP_Error(16, 0);
  const std::string target = transfer::RedirectTarget(head_, ORiginalURL);
  if (target.empty()) return MP_Error(2, 0);
  transfer::RememberCookies(head_, ORiginalURL, Cookie);
  ++RedirectCount;
  Close();
  // Credentials and the owner's cookies belong to the origin they were given for.
  if (!http::SameOrigin(ORiginalURL, target)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
  }
  SetCookie = transfer::CookiesAfterRedirect(target, firstURL_, ownerCookies_, Cookie);
  FormSendText.clear();
  HeaderSoce.clear();
  p_Buffer.clear();
  if (pf::StartsWithText(target, "ftp://")) {
    const std::string name = target.substr(target.rfind('/') + 1);
    const std::string text = p_RedirectSoce;
    const auto date = ModifiedDate;
    const auto token = alive_;
    const auto request = request_;
    if (DownloadInfo) DownloadInfo(*this, -1, name, 0, target, text, date);
    if (*token && StillCurrent(request)) MP_Initialize();
    return;
  }
  MP_DownloadStart(target, DownloadFolder, Proxy, ProxyPort, "");
}

void InfoDownloadSocket::MP_Header401() {
  ++AuthorizationCount;
  if (AuthorizationPass.empty() || AuthorizationCount >= 2) return MP_Error(14, 0);
  Close();
  HeaderSoce.clear();
  p_Buffer.clear();
  MP_DownloadStart(ORiginalURL, DownloadFolder, Proxy, ProxyPort, Referer);
}

void InfoDownloadSocket::MP_Header200(int version, int status) {
  (void)status;
  answered_ = true;
  transfer::RememberCookies(head_, ORiginalURL, Cookie);
  if (SaveFileName.empty()) {
    if (const auto cd = head_.Header("Content-Disposition")) {
      std::string name = transfer::NameFromContentDisposition(*cd);
      if (!name.empty()) FileName = std::move(name);
    }
  }
  if (KakuchoshiCheck) {
    const std::string_view body = std::string_view(HeaderSoce).substr(head_.Text().size());
    std::string name =
        Kakuchoshi::MG_KakuchoshiName(FileName, Kakuchoshi::MG_Kakuchoshi(body),
                                      head_.Header("Content-Type").value_or(""), KakuchoshiHogo);
    name = http::SafePathComponent(name);
    if (!name.empty()) FileName = std::move(name);
  }
  if (auto date = transfer::MP_GMT(head_.Text())) ModifiedDate = std::move(date);
  ChunkCheck = head_.Chunked();
  const int64_t length = head_.ContentLength();
  TotalFileSize = ChunkCheck ? -1 : static_cast<double>(length);
  if (!ChunkCheck && length < 0) version = 0;
  if (DownloadRestriction > 0 && TotalFileSize >= 0 && TotalFileSize <= DownloadRestriction)
    return MP_Error(12, 0);
  const std::string text = p_RedirectSoce + HeaderSoce;
  const std::string url = ORiginalURL;
  const std::string name = FileName;
  const auto date = ModifiedDate;
  if (DownloadInfo) DownloadInfo(*this, TotalFileSize, name, version, url, text, date);
}

void InfoDownloadSocket::Event_Error() {
  const int code = LastErrorCode();
  const auto token = alive_;
  const auto request = request_;
  pf::TCPSocket::Event_Error();
  if (!*token || !StillCurrent(request)) return;
  if (code != pf::kSocketLostConnection) return MP_Error(17, 0);
  if (p_ContentsCheck && answered_ && !p_SoceEventCheck && !p_Buffer.empty()) {
    if (Soce) Soce(*this, p_Buffer);
    if (!*token || !StillCurrent(request)) return;
    p_SoceEventCheck = true;
  }
  // A close before any answer was read would leave the owner waiting for ever.
  if (!answered_) return MP_Error(17, 0);
  MP_Initialize();
}

void InfoDownloadSocket::MP_Error(int code, int status) {
  const std::string name = FileName;
  const std::string url = ORiginalURL;
  const auto token = alive_;
  if (p_ContentsCheck && !p_SoceEventCheck) {
    p_SoceEventCheck = true;
    if (Soce) Soce(*this, p_Buffer);
    if (!*token) return;
  }
  MP_Initialize();
  if (DownloadError)
    DownloadError(*this, code, name, http::RemoveUserInfo(url), "", transfer::ReasonText(status));
}
