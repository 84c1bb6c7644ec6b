#include "transfer/HttpExchange.h"

#include <algorithm>

#include "http/URIed.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/io/BinaryStream.h"
#include "platform/text/Bytes.h"
#include "transfer/AnswerCoding.h"
#include "transfer/RedirectCookies.h"

namespace transfer {

HttpExchange::HttpExchange(std::string className, SocketTimeOutTimer& timer)
    : className_(std::move(className)), timer_(timer) {}

HttpExchange::~HttpExchange() {
  life_->alive = false;
}

void HttpExchange::ResetExchange(const RequestSettings& settings) {
  Close();
  timer_.Stop();
  ++life_->request;
  pending_.Renew();
  Secure = false;
  SetReadLimit(kReadBlock);
  static_cast<RequestSettings&>(*this) = settings;
  static_cast<ExchangeState&>(*this) = {};
  run_ = {};
  phase_ = Phase::Idle;
  answer_ = {};
  carried_.reset();
}

std::optional<DownloadErrorCode> HttpExchange::Begin(const std::string& url,
                                                     const std::string& proxyHost, int proxyPort,
                                                     const std::string& referer) {
  ++life_->request;
  pending_.Renew();
  Close();
  carried_.reset();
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

void HttpExchange::OpenCarried(std::string answer) {
  answer_ = {};
  phase_ = Phase::Connecting;
  carried_ = std::move(answer);
  carriedAt_ = 0;
  ArmTimer();
  const Token t = Take();
  pf::Post(
      pending_,
      [this, t] {
        if (Current(t)) Event_Connected();
      },
      className_);
}

void HttpExchange::Open() {
  answer_ = {};
  phase_ = Phase::Connecting;
  carried_.reset();
  const TransferUrl& t = run_.target;
  Address = t.connectHost;
  Port = t.connectPort;
  Secure = SSLcheck;
  // https through a proxy: TLS with the origin inside a CONNECT tunnel (its certificate checked
  // against the origin's name), never with the proxy itself, nor in clear.
  const bool tunnel = SSLcheck && t.viaProxy;
  TunnelHost = tunnel ? t.url.host : std::string();
  TunnelPort = tunnel ? t.url.EffectivePort() : 0;
  SetReadLimit(kHeadRead);
  ArmTimer();
  pf::TCPSocket::Connect();
}

void HttpExchange::FailLater(DownloadErrorCode code) {
  // The start returns first: a handler that starts again from inside its error report must
  // not recurse through the start.
  phase_ = Phase::Idle;
  timer_.Stop();
  const Token t = Take();
  pf::Post(
      pending_,
      [this, code, t] {
        if (Current(t)) MP_Error(code, 0);
      },
      className_);
}

void HttpExchange::ArmTimer() {
  timer_.p_Socket = this;
  timer_.Arm(TimeOut > 0 ? TimeOut : kDefaultTimeOut);
}

void HttpExchange::DescribeWholeFile(HttpRequest& r, bool resume, double resumeFrom) const {
  r.http11 = HTTP11Check || resume;
  if (resume)
    r.rangeFrom = static_cast<int64_t>(resumeFrom);
  else if (HTTP11Check && HTTP11ZeroResume)
    r.rangeFrom = 0;
}

void HttpExchange::MP_GET() {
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
  ArmTimer();  // the whole head is due within the time-out of the request
  if (carried_) {
    // Its answer is here: it comes on the next turn, as an answer comes after its request.
    const Token t = Take();
    return pf::Post(
        pending_,
        [this, t] {
          if (Current(t)) Event_DataAvailable();
        },
        className_);
  }
  WriteRequest(r.Build());
}

void HttpExchange::Event_DataAvailable() {
  pf::CatchAtEnd(className_, "Event_DataAvailable", [&] {
    const Token t = Take();
    // The bytes wait in the socket while the owner's folder task runs; TCP holds the server,
    // and the wait is the owner's, not the server's.
    if (phase_ == Phase::Held) return;
    // Bytes of a head do not put the time-out off: a head that drips in never ends otherwise.
    if (phase_ != Phase::Head) {
      ArmTimer();
    } else {
      if (!ReadHead(t)) return;
      if (phase_ == Phase::Body) ArmTimer();
    }
    if (phase_ == Phase::Held) return;
    if (phase_ != Phase::Body) return Purge();
    ReadBody();
  });
}

bool HttpExchange::ReadHead(const Token& t) {
  for (;;) {
    const std::string_view data = In();
    switch (answer_.head.Feed(data)) {
      case ResponseHead::State::Incomplete:
        Drop(data.size());
        if (carried_) MP_Error(DownloadErrorCode::SocketError, 0);
        return false;
      case ResponseHead::State::NotHttp:
      case ResponseHead::State::TooLarge:
        MP_Error(DownloadErrorCode::BadAnswer, 0);
        return false;
      case ResponseHead::State::Complete:
        break;
    }
    Drop(answer_.head.Consumed());
    const int status = answer_.head.Status();
    // 100 Continue, 103 Early Hints and the like come before the answer; 101 would switch
    // the protocol, which nobody asked for.
    if (status >= 100 && status <= 199 && status != 101) {
      answer_.head.Clear();
      continue;
    }
    Dispatch(status);
    return Current(t) && (phase_ == Phase::Body || phase_ == Phase::Held);
  }
}

void HttpExchange::Dispatch(int status) {
  if (status >= 300 && status <= 309) return MP_Header30X();
  if (status == 401) return MP_Header401();
  if (status == 200 || status == 206) {
    answer_.chunked = answer_.head.Chunked();
    answer_.bodyLeft = BodyLength();
    return OnAnswer(status);
  }
  if (status == 416) return RangeRefused();
  MP_Error(CodeForStatus(status), status);
}

void HttpExchange::MP_Header30X() {
  if (RedirectKinsi >= 1) return MP_Error(DownloadErrorCode::RedirectRefused, 0);
  if (RedirectCount >= MaxRedirects) return MP_Error(DownloadErrorCode::TooManyRedirects, 0);
  const std::string target = RedirectTarget(answer_.head, run_.url);
  if (target.empty()) return MP_Error(DownloadErrorCode::BadUrl, 0);
  RememberCookies(answer_.head, run_.url, Cookie);
  ++RedirectCount;
  Close();
  // Credentials and the owner's cookies belong to the origin they were given for; another
  // origin gets what the try knows for it (the authorization list's entry, the item's
  // cookies on their own host).
  if (!http::SameOrigin(run_.url, target)) {
    AuthorizationID.clear();
    AuthorizationPass.clear();
    if (Logins) {
      if (const http::AttemptLogins::Login login = Logins->For(target); login.set) {
        AuthorizationID = login.id;
        AuthorizationPass = login.password;
        AuthorizationOption = login.option;
      }
    }
  }
  SetCookie = CookiesAfterRedirect(target, run_.firstUrl, run_.ownerCookies, Cookie);
  if (Logins && !http::SameOrigin(run_.firstUrl, target)) {
    std::vector<std::string> own = Logins->CookiesFor(target);
    SetCookie.insert(SetCookie.begin(), own.begin(), own.end());
  }
  FormSendText.clear();
  BeforeRestart();
  if (TakeRedirect(target)) return;
  Restart(target, "");
}

void HttpExchange::MP_Header401() {
  ++AuthorizationCount;
  if (AuthorizationPass.empty() || AuthorizationCount >= 2)
    return MP_Error(DownloadErrorCode::BasicAuthFailed, 0);
  Close();
  BeforeRestart();
  Restart(run_.url, run_.referer);
}

bool HttpExchange::AcceptCoding(bool wholeBodyAsked, std::string_view fileName) {
  answer_.coding = AnswerCoding(answer_.head, fileName);
  if (answer_.coding == BodyDecoder::Coding::Identity) return true;
  // A coded range cannot be decoded on its own, and coded bytes are not the file's.
  if (!wholeBodyAsked || !answer_.coded.Start(answer_.coding)) {
    MP_Error(DownloadErrorCode::BadAnswer, 0);
    return false;
  }
  return true;
}

bool HttpExchange::Decode(std::string_view bytes) {
  if (!Encoded()) return TakeBody(bytes);
  const Token t = Take();
  const bool go = answer_.coded.Feed(
      bytes, [&](std::string_view plain) { return TakeBody(plain) && Current(t); });
  if (!Current(t)) return false;
  if (answer_.coded.Failed()) {
    if (answer_.coded.TooLarge())
      DecodedTooLarge();
    else
      MP_Error(DownloadErrorCode::BadAnswer, 0);
    return false;
  }
  return go;
}

void HttpExchange::ReadBody() {
  const Token t = Take();
  std::string_view data = In();
  if (data.empty()) return ReadDirect(t);
  const std::size_t n = data.size();
  bool done = false;
  if (answer_.chunked) {
    bool go = true;
    answer_.chunks.Feed(data, [&](std::string_view d) { return go = Decode(d) && Current(t); });
    // The sink may have failed, reset, restarted or deleted the socket: nothing of the old
    // answer may be parsed further, nor written into a new one.
    if (!go || !Current(t)) return;
    if (answer_.chunks.Failed()) return MP_Error(DownloadErrorCode::BadAnswer, 0);
    done = answer_.chunks.Done();
  } else {
    if (answer_.bodyLeft >= 0 && static_cast<int64_t>(data.size()) > answer_.bodyLeft)
      data = data.substr(0, static_cast<std::size_t>(answer_.bodyLeft));
    if (!Decode(data) || !Current(t)) return;
    if (answer_.bodyLeft >= 0) answer_.bodyLeft -= static_cast<int64_t>(data.size());
    done = answer_.bodyLeft == 0;
  }
  Drop(n);
  if (!done) return ReadDirect(t);
  if (!CodingEnded()) return MP_Error(DownloadErrorCode::BadAnswer, 0);
  BodyEnded();
}

std::string_view HttpExchange::In() const {
  if (!carried_) return Peek();
  return std::string_view(*carried_).substr(carriedAt_);
}

void HttpExchange::Drop(std::size_t n) {
  if (!carried_) return Skip(n);
  carriedAt_ = std::min(carried_->size(), carriedAt_ + n);
}

void HttpExchange::ReadDirect(const Token& t) {
  // Nothing more comes after a carried answer: a body it did not end was cut short.
  if (carried_) {
    if (phase_ == Phase::Body) MP_Error(DownloadErrorCode::SocketError, 0);
    return;
  }
  if (answer_.chunked || Encoded() || answer_.bodyLeft <= 0 || phase_ != Phase::Body) return;
  const int64_t moved = TakeBodyDirect(answer_.bodyLeft);
  if (moved <= 0 || !Current(t)) return;
  answer_.bodyLeft -= moved;
  if (answer_.bodyLeft == 0) BodyEnded();
}

bool HttpExchange::ProgressDue(bool last) {
  const auto now = std::chrono::steady_clock::now();
  if (!last && now - lastProgress_ < kProgressInterval) return false;
  lastProgress_ = now;
  return true;
}

HttpExchange::Told HttpExchange::FailureTold(DownloadErrorCode code, int status, int fileError,
                                             const pf::BinaryStream* stream) const {
  Told told{ErrorReason(code, status), fileError != 0 ? fileError
                                       : stream       ? stream->LastErrorCode()
                                                      : 0};
  // Where the file or the folder failed for a known cause, the cause is told.
  if (told.reason.empty()) told.reason = FileFailureText(code, told.fileError);
  return told;
}

}  // namespace transfer
