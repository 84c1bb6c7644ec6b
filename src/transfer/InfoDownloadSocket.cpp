#include "transfer/InfoDownloadSocket.h"

#include "http/Kakuchoshi.h"
#include "http/SafeName.h"
#include "http/URIed.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "transfer/FileNameGuess.h"
#include "transfer/RedirectCookies.h"
#include "transfer/SaveTarget.h"

using Code = transfer::DownloadErrorCode;

InfoDownloadSocket::InfoDownloadSocket() : HttpExchange("InfoDownloadSocket", timer_) {}

void InfoDownloadSocket::MP_Initialize() {
  pf::CatchAtEnd("InfoDownloadSocket", "MP_Initialize", [&] {
    ResetExchange();
    static_cast<InfoDownloadSocketSettings&>(*this) = {};
    static_cast<InfoDownloadSocketState&>(*this) = {};
    DownloadFolder = {};
    answered_ = false;
    sampling_ = false;
    sample_.clear();
    carrying_ = false;
    carriedBody_.clear();
    carried_ = {};
  });
}

void InfoDownloadSocket::MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                                          const std::string& proxyHost, int proxyPort,
                                          const std::string& referer) {
  ORiginalURL = url;
  DownloadFolder = folder;
  const auto code = Begin(url, proxyHost, proxyPort, referer);
  if (code) return FailLater(*code);
  FileName = transfer::RequestedName(SaveFileName, Target().url.path,
                                     ServerChosenURL || RedirectCount > 0);
  MP_DownloadStart2();
}

void InfoDownloadSocket::MP_DownloadStart2() {
  answered_ = false;
  carrying_ = false;
  carriedBody_.clear();
  carried_ = {};
  // Only a page is read past its head; any other answer is closed after its first bytes.
  NarrowWindow = !p_ContentsCheck;
  Open();
}

void InfoDownloadSocket::Restart(const std::string& url, const std::string& referer) {
  MP_DownloadStart(url, DownloadFolder, ProxyHost(), ProxyPort(), referer);
}

void InfoDownloadSocket::Event_Connected() {
  const Token t = Take();
  pf::TCPSocket::Event_Connected();
  if (!Current(t)) return;
  CRLF = "\r\n";
  p_ActiveCheck = true;
  ConnectionCheck = true;
  MP_GET();
}

void InfoDownloadSocket::Describe(transfer::HttpRequest& r) {
  if (HeaderCheck) r.method = "HEAD";
  DescribeWholeFile(r, ResumeCheck, ResumeFileSize);
  if (ResumeCheck && RangeLength > 0)
    r.rangeTo = static_cast<int64_t>(ResumeFileSize) + RangeLength - 1;
  r.cookie = transfer::CookieValue(SetCookie, true);
}

void InfoDownloadSocket::WriteRequest(const std::string& text) {
  if (Get) {
    const Token t = Take();
    Get(*this, text);
    if (!Current(t)) return;
  }
  Write(text);
  FormSendText.clear();
}

void InfoDownloadSocket::Event_DataAvailable() {
  if (GotData) {
    const Token t = Take();
    GotData(*this, std::string(Peek()));
    if (!Current(t)) return;
  }
  const Token t = Take();
  HttpExchange::Event_DataAvailable();
  if (Current(t) && carrying_) timer_.Arm(kCarryPatienceMs);
}

void InfoDownloadSocket::BeforeRestart() {
  // The heads of the redirects go before the answer's in the header text; a 401's do not.
  if (Head().Status() != 401) p_RedirectSoce += Head().Text();
  HeaderSoce.clear();
  p_Buffer.clear();
}

bool InfoDownloadSocket::TakeRedirect(const std::string& target) {
  if (!pf::StartsWithText(target, "ftp://")) return false;
  const std::string name = http::SafeServerName(target.substr(target.rfind('/') + 1));
  const std::string text = p_RedirectSoce;
  const auto date = ModifiedDate;
  const Token t = Take();
  if (DownloadInfo) DownloadInfo(*this, -1, name, 0, target, text, date);
  if (Current(t)) MP_Initialize();
  return true;
}

void InfoDownloadSocket::OnAnswer(int status) {
  // A coded page is decoded when the whole of it was asked for; a coded range says nothing
  // about the file's bytes.
  // The name the file will have tells a file sent in its own coding.
  std::string name = FileName;
  if (const auto cd = Head().Header("Content-Disposition"); cd && SaveFileName.empty()) {
    std::string given = transfer::NameFromContentDisposition(*cd);
    if (!given.empty()) name = std::move(given);
  }
  if (!AcceptCoding(!ResumeCheck || ResumeFileSize <= 0, name)) return;
  const int64_t length = BodyLength();
  if (CarriesWholeFile(status)) {
    carrying_ = true;
    carriedBody_.clear();
    if (length == 0) return ReportCarried(true);
    // Opened narrow for a head: the body comes in one window, not a few segments a trip.
    WidenReceiveBuffer(static_cast<int>(2 * kCarryLimit));
    SetPhase(Phase::Body);
    return;
  }
  if (!p_ContentsCheck && ResumeCheck && RangeLength > 0 && status == 206 && !Chunked() &&
      !Encoded() && length > 0 && length <= RangeLength &&
      static_cast<int64_t>(Peek().size()) < length) {
    sampling_ = true;
    sample_.clear();
    SetPhase(Phase::Body);
    return;
  }
  HeaderSoce = Head().Text() + std::string(Peek());
  const Token t = Take();
  MP_Header200(Head().Http11() ? 1 : 0, status);
  if (!Current(t)) return;  // failed, reset or restarted by the handler
  if (!p_ContentsCheck) return Disconnect();
  // A plain page keeps its head; a chunked or coded one is the decoded body alone.
  p_Buffer = Chunked() || Encoded() ? std::string() : Head().Text();
  SetPhase(Phase::Body);
  if (BodyLength() == 0) DeliverPage();
}

void InfoDownloadSocket::MP_Header200(int version, int status) {
  (void)status;
  answered_ = true;
  const transfer::ResponseHead& head = Head();
  transfer::RememberCookies(head, ORiginalURL, Cookie);
  if (SaveFileName.empty()) {
    if (const auto cd = head.Header("Content-Disposition")) {
      std::string name = transfer::NameFromContentDisposition(*cd);
      if (!name.empty()) FileName = std::move(name);
    }
  }
  if (KakuchoshiCheck) {
    const std::string_view body = std::string_view(HeaderSoce).substr(head.Text().size());
    std::string name =
        Kakuchoshi::MG_KakuchoshiName(FileName, Kakuchoshi::MG_Kakuchoshi(body),
                                      head.Header("Content-Type").value_or(""), KakuchoshiHogo);
    name = http::SafePathComponent(name);
    if (!name.empty()) FileName = std::move(name);
  }
  if (auto date = transfer::MP_GMT(head.Text())) ModifiedDate = std::move(date);
  const int64_t length = BodyLength();
  // A coded answer's length is not the file's.
  TotalFileSize = Encoded() ? -1 : static_cast<double>(length);
  if (!Chunked() && length < 0) version = 0;
  if (DownloadRestriction > 0 && TotalFileSize >= 0 && TotalFileSize <= DownloadRestriction)
    return MP_Error(Code::SizeLimit, 0);
  Validator = head.Validator();
  Version = transfer::FileVersion::Of(head);
  const std::string text = p_RedirectSoce + HeaderSoce;
  const std::string url = ORiginalURL;
  const std::string name = FileName;
  const auto date = ModifiedDate;
  if (DownloadInfo) DownloadInfo(*this, TotalFileSize, name, version, url, text, date);
}

bool InfoDownloadSocket::CarriesWholeFile(int status) const {
  // Only the answer the transfer's own request would get: the whole file, as it is saved.
  const int64_t length = BodyLength();
  return CarrySmallFile && status == 200 && !p_ContentsCheck && !HeaderCheck && !ResumeCheck &&
         !Chunked() && !Encoded() && length >= 0 && length <= kCarryLimit;
}

void InfoDownloadSocket::ReportCarried(bool whole) {
  carrying_ = false;
  HeaderSoce = Head().Text() + carriedBody_;
  if (whole) carried_ = {ORiginalURL, HeaderSoce};
  carriedBody_.clear();
  const Token t = Take();
  MP_Header200(Head().Http11() ? 1 : 0, 200);
  if (Current(t)) Disconnect();
}

bool InfoDownloadSocket::TakeBody(std::string_view bytes) {
  if (carrying_) {
    carriedBody_.append(bytes);
    return true;
  }
  if (sampling_) {
    sample_.append(bytes);
    return true;
  }
  return MP_SoceSave(bytes);
}

void InfoDownloadSocket::ReportSample() {
  sampling_ = false;
  HeaderSoce = Head().Text() + sample_;
  const Token t = Take();
  MP_Header200(Head().Http11() ? 1 : 0, 206);
  if (Current(t)) Disconnect();
}

bool InfoDownloadSocket::MP_SoceSave(std::string_view bytes) {
  if (!p_ContentsCheck || p_SoceEventCheck) return false;
  p_Buffer.append(bytes);
  if (p_Buffer.size() <= kPageLimit) return true;
  // Enough for any page anyone reads: an endless body must not fill the memory.
  DeliverPage();
  return false;
}

void InfoDownloadSocket::BodyEnded() {
  if (carrying_) return ReportCarried(true);
  if (sampling_) return ReportSample();
  DeliverPage();
}

void InfoDownloadSocket::DeliverPage() {
  if (p_SoceEventCheck) return;
  const Token t = Take();
  if (Soce) Soce(*this, p_Buffer);
  if (!Current(t)) return;
  p_SoceEventCheck = true;
  SetPhase(Phase::Finishing);
  Disconnect();
}

void InfoDownloadSocket::Event_Error() {
  const int code = LastErrorCode();
  const Token t = Take();
  pf::TCPSocket::Event_Error();
  if (!Current(t)) return;
  if (code != pf::kSocketLostConnection) return MP_Error(Code::SocketError, 0);
  // A range cut short is reported with the bytes it brought, which do not make the part; a
  // small file cut short, by its head alone, as any other answer.
  if (carrying_) return ReportCarried(false);
  if (sampling_) return ReportSample();
  if (p_ContentsCheck && answered_ && !p_SoceEventCheck && !p_Buffer.empty()) {
    if (Soce) Soce(*this, p_Buffer);
    if (!Current(t)) return;
    p_SoceEventCheck = true;
  }
  // A close before any answer was read would leave the owner waiting for ever.
  if (!answered_) return MP_Error(Code::SocketError, 0);
  MP_Initialize();
}

void InfoDownloadSocket::MP_Error(Code code, int status) {
  // The head was the probe's answer: a body that fails on its way (a time-out, its framing)
  // only keeps the transfer from taking it.
  if (carrying_) return ReportCarried(false);
  const std::string name = FileName;
  const std::string url = ORiginalURL;
  const auto alive = Alive();
  if (p_ContentsCheck && !p_SoceEventCheck) {
    p_SoceEventCheck = true;
    if (Soce) Soce(*this, p_Buffer);
    if (!*alive) return;
  }
  const std::string reason = ErrorReason(code, status);
  MP_Initialize();
  failed_ = {transfer::ToInt(code), status, 0};
  if (DownloadError)
    DownloadError(*this, transfer::ToInt(code), name, http::RemoveUserInfo(url), "", reason);
}
