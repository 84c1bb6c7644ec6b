#include "transfer/HttpExchange.h"

#include "http/URIed.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "transfer/RedirectCookies.h"

namespace transfer {

namespace {

constexpr int kMaxRedirects = 6;

}  // namespace

HttpExchange::HttpExchange(std::string className, SocketTimeOutTimer& timer)
    : className_(std::move(className)), timer_(timer) {}

HttpExchange::~HttpExchange() {
  *alive_ = false;
}

void HttpExchange::ResetExchange(const RequestSettings& settings) {
  Close();
  timer_.Stop();
  ++request_;
  pending_.Renew();
  Secure = false;
  static_cast<RequestSettings&>(*this) = settings;
  static_cast<ExchangeState&>(*this) = {};
  run_ = {};
  phase_ = Phase::Idle;
  head_.Clear();
  decoder_.Clear();
  coded_.Clear();
  coding_ = BodyDecoder::Coding::Identity;
  chunked_ = false;
  bodyLeft_ = -1;
}

std::optional<DownloadErrorCode> HttpExchange::Begin(const std::string& url,
                                                     const std::string& proxyHost, int proxyPort,
                                                     const std::string& referer) {
  ++request_;
  pending_.Renew();
  Close();
  run_.url = url;
  run_.referer = referer;
  run_.proxyHost = proxyHost;
  run_.proxyPort = proxyPort;
  phase_ = Phase::Connecting;
  if (auto code = run_.target.Prepare(url, proxyHost, proxyPort)) return code;
  SSLcheck = run_.target.secure;
  if (run_.target.url.hasUserInfo && !run_.target.url.userInfo.empty()) {
    AuthorizationID = run_.target.url.User();
    AuthorizationPass = run_.target.url.Password();
    AuthorizationOption = 1;
  }
  if (run_.firstUrl.empty()) {
    run_.firstUrl = url;
    run_.ownerCookies = SetCookie;
  }
  return std::nullopt;
}

void HttpExchange::Open() {
  head_.Clear();
  decoder_.Clear();
  coded_.Clear();
  coding_ = BodyDecoder::Coding::Identity;
  chunked_ = false;
  bodyLeft_ = -1;
  phase_ = Phase::Connecting;
  const TransferUrl& t = run_.target;
  Address = t.connectHost;
  Port = t.connectPort;
  Secure = SSLcheck;
  // https through a proxy: TLS with the origin inside a CONNECT tunnel (its certificate checked
  // against the origin's name), never with the proxy itself, nor in clear.
  const bool tunnel = SSLcheck && t.viaProxy;
  TunnelHost = tunnel ? t.url.host : std::string();
  TunnelPort = tunnel ? t.url.EffectivePort() : 0;
  ArmTimer();
  pf::TCPSocket::Connect();
}

void HttpExchange::FailLater(DownloadErrorCode code) {
  // The start returns first: a handler that starts again from inside its error report must
  // not recurse through the start.
  phase_ = Phase::Idle;
  timer_.Stop();
  const std::uint64_t request = request_;
  pf::Post(
      pending_,
      [this, code, request] {
        if (request == request_) MP_Error(code, 0);
      },
      className_);
}

void HttpExchange::ArmTimer() {
  timer_.p_Socket = this;
  timer_.Arm(TimeOut > 0 ? TimeOut : kDefaultTimeOut);
}

void HttpExchange::SendRequest() {
  HttpRequest r;
  r.method = FormSendText.empty() ? "GET" : "POST";
  // Inside a tunnel the origin is asked directly: origin form, not the proxy's absolute URI.
  const TransferUrl& t = run_.target;
  r.target = URIed::MG_URLEncode(TunnelHost.empty() ? t.target : t.url.path);
  r.host = t.hostLine;
  AddHeaderSlots(r, UserAgent, run_.referer, CustomHeaderCheck, CustomHeaderUse, CustomHeader);
  const bool sendAuth =
      !AuthorizationPass.empty() &&
      (AuthorizationOption == 1 || (AuthorizationOption == 0 && AuthorizationCount >= 1));
  if (sendAuth) r.authorization = BasicAuthorization(AuthorizationID, AuthorizationPass);
  r.body = FormSendText;
  Describe(r);
  phase_ = Phase::Head;
  WriteRequest(r.Build());
}

void HttpExchange::Event_DataAvailable() {
  pf::CatchAtEnd(className_, "Event_DataAvailable", [&] {
    ArmTimer();
    const Token t = Take();
    if (phase_ == Phase::Head && !ReadHead(t)) return;
    if (phase_ == Phase::Held) return;  // the bytes wait in the socket; TCP holds the server
    if (phase_ != Phase::Body) return Purge();
    ReadBody();
  });
}

bool HttpExchange::ReadHead(const Token& t) {
  for (;;) {
    const std::string_view data = Peek();
    switch (head_.Feed(data)) {
      case ResponseHead::State::Incomplete:
        Skip(data.size());
        return false;
      case ResponseHead::State::NotHttp:
      case ResponseHead::State::TooLarge:
        MP_Error(DownloadErrorCode::BadAnswer, 0);
        return false;
      case ResponseHead::State::Complete:
        break;
    }
    Skip(head_.Consumed());
    const int status = head_.Status();
    // 100 Continue, 103 Early Hints and the like come before the answer; 101 would switch
    // the protocol, which nobody asked for.
    if (status >= 100 && status <= 199 && status != 101) {
      head_.Clear();
      continue;
    }
    Dispatch(status);
    return Current(t) && (phase_ == Phase::Body || phase_ == Phase::Held);
  }
}

void HttpExchange::Dispatch(int status) {
  if (status >= 300 && status <= 309) return Redirect();
  if (status == 401) return RetryWithCredentials();
  if (status == 200 || status == 206) {
    chunked_ = head_.Chunked();
    bodyLeft_ = BodyLength();
    return OnAnswer(status);
  }
  MP_Error(CodeForStatus(status), status);
}

void HttpExchange::Redirect() {
  if (RedirectKinsi >= 1) return MP_Error(DownloadErrorCode::RedirectRefused, 0);
  if (RedirectCount >= kMaxRedirects) return MP_Error(DownloadErrorCode::TooManyRedirects, 0);
  const std::string target = RedirectTarget(head_, run_.url);
  if (target.empty()) return MP_Error(DownloadErrorCode::BadUrl, 0);
  RememberCookies(head_, run_.url, Cookie);
  ++RedirectCount;
  Close();
  // Credentials and the owner's cookies belong to the origin they were given for.
  if (!http::SameOrigin(run_.url, target)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
  }
  SetCookie = CookiesAfterRedirect(target, run_.firstUrl, run_.ownerCookies, Cookie);
  FormSendText.clear();
  BeforeRestart();
  if (TakeRedirect(target)) return;
  Restart(target, "");
}

void HttpExchange::RetryWithCredentials() {
  ++AuthorizationCount;
  if (AuthorizationPass.empty() || AuthorizationCount >= 2)
    return MP_Error(DownloadErrorCode::BasicAuthFailed, 0);
  Close();
  BeforeRestart();
  Restart(run_.url, run_.referer);
}

bool HttpExchange::AcceptCoding(bool wholeBodyAsked) {
  coding_ = BodyDecoder::Parse(head_.Header("Content-Encoding"));
  if (coding_ == BodyDecoder::Coding::Identity) return true;
  // A coded range cannot be decoded on its own, and coded bytes are not the file's.
  if (!wholeBodyAsked || !coded_.Start(coding_)) {
    MP_Error(DownloadErrorCode::BadAnswer, 0);
    return false;
  }
  return true;
}

bool HttpExchange::Decode(std::string_view bytes) {
  if (!Encoded()) return TakeBody(bytes);
  const Token t = Take();
  const bool go = coded_.Feed(bytes, [&](std::string_view plain) { return TakeBody(plain); });
  if (!Current(t)) return false;
  if (coded_.Failed()) {
    MP_Error(DownloadErrorCode::BadAnswer, 0);
    return false;
  }
  return go;
}

void HttpExchange::ReadBody() {
  const Token t = Take();
  std::string_view data = Peek();
  if (data.empty()) return;
  const std::size_t n = data.size();
  bool done = false;
  if (chunked_) {
    bool go = true;
    decoder_.Feed(data, [&](std::string_view d) { return go = Decode(d); });
    // The sink may have failed, reset, restarted or deleted the socket: nothing of the old
    // answer may be parsed further, nor written into a new one.
    if (!go || !Current(t)) return;
    if (decoder_.Failed()) return MP_Error(DownloadErrorCode::BadAnswer, 0);
    done = decoder_.Done();
  } else {
    if (bodyLeft_ >= 0 && static_cast<int64_t>(data.size()) > bodyLeft_)
      data = data.substr(0, static_cast<std::size_t>(bodyLeft_));
    if (!Decode(data) || !Current(t)) return;
    if (bodyLeft_ >= 0) bodyLeft_ -= static_cast<int64_t>(data.size());
    done = bodyLeft_ == 0;
  }
  Skip(n);
  if (done) BodyEnded();
}

bool HttpExchange::ProgressDue(bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - lastProgress_ < kProgressInterval) return false;
  lastProgress_ = now;
  return true;
}

}  // namespace transfer
