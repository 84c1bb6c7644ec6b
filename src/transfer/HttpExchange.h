#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/AttemptLogins.h"
#include "platform/core/Post.h"
#include "platform/net/TCPSocket.h"
#include "transfer/BodyDecoder.h"
#include "transfer/ChunkedDecoder.h"
#include "transfer/DownloadErrorCode.h"
#include "transfer/HttpRequest.h"
#include "transfer/ResponseHead.h"
#include "transfer/SocketTimeOutTimer.h"
#include "transfer/TransferUrl.h"

namespace pf {
class BinaryStream;
}

namespace transfer {

// What an owner's set-up writes before a start; the reset puts it back as it was made.
struct RequestSettings {
  int RedirectKinsi = 0;  // 1 or more: a redirect answer fails with 13
  std::vector<std::string> SetCookie;
  std::string UserAgent;
  std::string AuthorizationID;
  std::string AuthorizationPass;
  int AuthorizationOption = 0;  // 1 every request, 0 after a 401, other values never
  std::string FormSendText;     // not empty: POST
  bool CustomHeaderCheck = false;
  std::array<bool, 8> CustomHeaderUse{};
  std::array<std::string, 8> CustomHeader{};
  bool HTTP11Check = false;
  bool HTTP11ZeroResume = false;
  // The URL a start is given is where a server's redirect led (the owner hands it on): the
  // name its path gives is the server's, as after a redirect followed here.
  bool ServerChosenURL = false;
  // Where a redirect to another origin takes its login and the item's own cookies from;
  // none: that hop goes without either.
  std::shared_ptr<const http::AttemptLogins> Logins;
};

// What one run (a start with its redirects and its retry) found out, as owners read it.
struct ExchangeState {
  bool ConnectionCheck = false;
  bool SSLcheck = false;
  std::vector<std::string> Cookie;  // CookieJarEntry values of the answers
  int RedirectCount = 0;
  int AuthorizationCount = 0;
};

// One HTTP exchange under the probe, the single transfer and the segment socket: the request,
// the head of the answer (interim 1xx answers skipped), redirects (six followed, the seventh
// fails, credentials and the owner's cookies stay with their origin), the one Basic retry after
// a 401, cookies, the inactivity time-out, body framing (length, chunked, close) and coding,
// and the progress throttle. A socket says what differs: what its request adds (Describe),
// what a 200 or 206 means (OnAnswer), where body bytes go (TakeBody, BodyEnded) and how it
// starts again (Restart).
//
// Every handler may reset, restart or delete the socket: whatever raised it checks Current
// before it touches anything again. Start failures arrive on the next loop turn (FailLater).
class HttpExchange : public pf::TCPSocket,
                     public TimeOutTarget,
                     public RequestSettings,
                     public ExchangeState {
 public:
  enum class Phase {
    Idle,        // nothing running
    Connecting,  // connection and request under way
    Head,        // the request is out; the answer's head is being read
    Held,        // the head is judged; the body waits in the socket for the owner
    Body,        // body bytes go to TakeBody
    Finishing,   // the body is complete; file and checks are being finished
  };

  double TimeOut = 10000;  // ms of inactivity; 0 or less means the default; kept by the reset
  int MaxRedirects = 6;    // redirects followed in one run, the next fails; kept by the reset

  ~HttpExchange() override;

  Phase CurrentPhase() const { return phase_; }
  // What ended the last failure, while its DownloadError is raised.
  const Failure& LastFailure() const { return failed_; }

 protected:
  static constexpr double kDefaultTimeOut = 10000;
  Failure failed_;  // set just before each DownloadError
  static constexpr auto kProgressInterval = std::chrono::milliseconds(250);
  // Read while a head is awaited: a head and the first bytes after it, no more.
  static constexpr std::size_t kHeadRead = 4096;

  // `timer` is the socket's own inactivity timer (a member of the socket, under its name).
  HttpExchange(std::string className, SocketTimeOutTimer& timer);

  // The socket's life and generation, kept apart from it so that a check after a handler
  // deleted the socket reads nothing of the socket.
  struct Life {
    bool alive = true;
    std::uint64_t request = 0;  // bumped by every start, restart and reset
  };
  struct Token {
    std::shared_ptr<const Life> life;
    std::uint64_t request;
  };
  // The socket still runs the request it ran when the token was taken.
  Token Take() const { return {life_, life_->request}; }
  static bool Current(const Token& t) { return t.life->alive && t.life->request == t.request; }
  // Alive while the socket exists, for the folder tasks.
  std::shared_ptr<bool> Alive() const { return std::shared_ptr<bool>(life_, &life_->alive); }

  // Closes silently, stops the timer, drops everything late, puts the settings and the run's
  // state back as made. TimeOut stays.
  void ResetExchange(const RequestSettings& settings = {});

  // Takes `url` for the next connection of this run (a start, a redirect, the retry);
  // nothing when usable, else the code.
  std::optional<DownloadErrorCode> Begin(const std::string& url, const std::string& proxyHost,
                                         int proxyPort, const std::string& referer);
  // Connects to the URL taken by Begin: through the proxy, with a tunnel for https.
  void Open();
  // As Open, for a request whose whole answer is here already (`answer`, head and body as
  // they came): it is read as if it came on a connection, from the next loop turn, and no
  // connection is made. An answer that ends before its body does ends as a lost connection.
  void OpenCarried(std::string answer);
  // Raises MP_Error(code, 0) on the next loop turn unless the socket moved on meanwhile.
  void FailLater(DownloadErrorCode code);
  // Builds the request (Describe adds the socket's part) and writes it.
  virtual void MP_GET();
  // The body is read in full blocks; anything before it only in kHeadRead.
  void SetPhase(Phase p) {
    phase_ = p;
    if (p == Phase::Body) SetReadLimit(kReadBlock);
  }

  void ArmTimer();
  void StopTimer() { timer_.Stop(); }

  const std::string& Url() const { return run_.url; }
  // The reason of a Basic authentication failure here: who refused, where the item's login
  // was held back from another origin; "" for the plain one.
  std::string LoginRefusalText() const {
    return LoginHeldBackText(Logins.get(), run_.url, !AuthorizationPass.empty());
  }
  // The reason an error of this exchange is told with: the refusal's for a login refused.
  std::string ErrorReason(DownloadErrorCode code, int status) const {
    return code == DownloadErrorCode::BasicAuthFailed
               ? LoginRefusalText()
               : FailureReason(code, status, LastErrorCode(), LastTlsCause());
  }
  // A failure as it is told: its reason (the file's cause where the exchange has none) and the
  // errno behind it, the folder or file step's own where known, else the stream's last.
  struct Told {
    std::string reason;
    int fileError = 0;
  };
  Told FailureTold(DownloadErrorCode code, int status, int fileError,
                   const pf::BinaryStream* stream) const;
  const std::string& Referer() const { return run_.referer; }
  const std::string& ProxyHost() const { return run_.proxyHost; }
  int ProxyPort() const { return run_.proxyPort; }
  const TransferUrl& Target() const { return run_.target; }
  const ResponseHead& Head() const { return answer_.head; }
  bool Chunked() const { return answer_.head.Chunked(); }
  // The answer's Content-Length, -1 when unknown or chunked.
  int64_t BodyLength() const { return answer_.chunked ? -1 : answer_.head.ContentLength(); }
  // The answer's body is content-coded (it is decoded on the way to TakeBody).
  bool Encoded() const { return answer_.coding != BodyDecoder::Coding::Identity; }
  // A coded body is whole only when its coded stream ended too.
  bool CodingEnded() const { return !Encoded() || answer_.coded.Ended(); }

  // Version and range of a request for a whole file: HTTP/1.1 when asked for or resuming,
  // a Range from the resume offset, or from byte 0 with HTTP11ZeroResume.
  void DescribeWholeFile(HttpRequest& request, bool resume, double resumeFrom) const;

  // Judges the Content-Encoding of a 200/206 answer for a file saved as `fileName` (a coding
  // that is the file's own format is kept, see AnswerCoding): false after failing the socket
  // when the coding cannot be undone (a range was asked for, or a coding we do not know).
  bool AcceptCoding(bool wholeBodyAsked, std::string_view fileName = {});
  // Hands the waiting body bytes to TakeBody (through the chunked and content decoders);
  // BodyEnded follows once the framing says the body is complete.
  void ReadBody();
  // At most every 250 ms, and always with `last`.
  bool ProgressDue(bool last);

  // What the socket adds to a request: method, version, range.
  virtual void Describe(HttpRequest& request) = 0;
  // Written request text; the probe shows it to its owner first.
  virtual void WriteRequest(const std::string& text) { Write(text); }
  // A 200 or 206 head; the body follows only when it sets Phase::Body (or Held, later Body).
  virtual void OnAnswer(int status) = 0;
  // A redirect's target taken by the socket itself (true), e.g. one it cannot fetch.
  virtual bool TakeRedirect(const std::string& target) {
    (void)target;
    return false;
  }
  // A 416: a resume already complete, or a range the server cannot give.
  virtual void RangeRefused() { MP_Error(DownloadErrorCode::BadAnswer, 416); }
  // Before a redirect or the retry starts again.
  virtual void BeforeRestart() {}
  virtual void Restart(const std::string& url, const std::string& referer) = 0;
  // Body bytes; false stops reading (the socket failed, finished or was reset).
  virtual bool TakeBody(std::string_view bytes) = 0;
  // A plain body of known length, with nothing buffered: the owner may move up to `max` bytes
  // from the kernel into its file itself (ReceiveInto). Answers the bytes it moved, 0 to go on
  // through TakeBody, -1 when it failed, finished or was reset.
  virtual int64_t TakeBodyDirect(int64_t max) {
    (void)max;
    return 0;
  }
  virtual void BodyEnded() = 0;
  // The decoded body outgrew its bound (BodyDecoder): nothing of it is the file.
  virtual void DecodedTooLarge() { MP_Error(DownloadErrorCode::BadAnswer, 0); }

  void Event_DataAvailable() override;

 private:
  struct Run {
    std::string url;
    std::string referer;
    std::string proxyHost;
    int proxyPort = 0;
    std::string firstUrl;
    std::vector<std::string> ownerCookies;  // the owner's cookies, sent to their origin only
    TransferUrl target;
  };

  // Reads the head; true when a 200/206 was handed to OnAnswer and the socket is current.
  bool ReadHead(const Token& t);
  void Dispatch(int status);
  // A redirect: followed six times within a run, refused with RedirectKinsi.
  void MP_Header30X();
  // A 401: one retry with the Basic credentials, then 14.
  void MP_Header401();
  bool Decode(std::string_view bytes);
  void ReadDirect(const Token& t);
  // The answer's bytes waiting: the carried answer's, else the socket's.
  std::string_view In() const;
  void Drop(std::size_t n);

  // The answer read on the current connection.
  struct Answer {
    ResponseHead head;
    ChunkedDecoder chunks;
    BodyDecoder coded;
    BodyDecoder::Coding coding = BodyDecoder::Coding::Identity;
    bool chunked = false;
    int64_t bodyLeft = -1;  // wire bytes of the body still to come; -1 unknown
  };

  std::string className_;
  Phase phase_ = Phase::Idle;
  Run run_;
  Answer answer_;
  std::optional<std::string> carried_;  // the answer of OpenCarried, read from carriedAt_
  std::size_t carriedAt_ = 0;
  std::chrono::steady_clock::time_point lastProgress_{};
  SocketTimeOutTimer& timer_;
  pf::Lifetime pending_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
};

}  // namespace transfer
