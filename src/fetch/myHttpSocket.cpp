/*
 * Fetches one page by an HTTP/1.0 GET and hands it to URLkanryou with its address and cookies.
 * meso_HttpGet starts each request, including those for redirects, the 401 retry and a refresh
 * named in the page, so GetURL is the address now being fetched. TakeBody collects up to a cap and
 * MP_Header200 either follows the refresh or delivers. delivered_ stops a second delivery until
 * the next request clears it. Tokens taken before callbacks show whether a handler has put the
 * socket to other use.
 */
#include "fetch/myHttpSocket.h"

#include <algorithm>

#include "fetch/FetchPrefs.h"
#include "http/Url.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"

using Code = transfer::DownloadErrorCode;

namespace {

// Quotes, angle brackets, parentheses, commas, blanks and non-ASCII bytes end an address found in
// page text.
bool EndsUrl(unsigned char c) {
  return c == 9 || c == 10 || c == 11 || c == 13 || c == 23 || c == 32 || c == 34 || c == '\'' ||
         c == ',' || c == '<' || c == '>' || c == '(' || c == ')' || c > 127;
}

// Position of `what` in `text`, letter case ignored, from `from`.
size_t FindText(std::string_view text, std::string_view what, size_t from = 0) {
  // Adding on the left avoids the unsigned wrap that text.size() - what.size() would give for a
  // short text.
  for (size_t i = from; i + what.size() <= text.size(); ++i)
    if (pf::StartsWithText(text.substr(i), what)) return i;
  return std::string_view::npos;
}

}  // namespace

myHttpSocket::myHttpSocket() : HttpExchange("myHttpSocket", timer_) {}

void myHttpSocket::MP_Initialize() {
  pf::CatchAtEnd("myHttpSocket", "MP_Initialize", [&] {
    const int kinsi = RedirectKinsi;
    ResetExchange();
    RedirectKinsi = kinsi;  // the owner sets it before every fetch; the reset leaves it
    p_ShiyouCheck = false;
    GetProxyName.clear();
    GetProxyPort = 0;
    GetURL.clear();
    Referer.clear();
    Cookie.clear();
    page_.clear();
    delivered_ = false;
  });
}

std::string myHttpSocket::MP_RefererSet(const std::string& url) {
  return FetchPrefs::RefererFor(url, true);
}

void myHttpSocket::meso_HttpGet(const std::string& url, int32_t proxyPort,
                                const std::string& proxyHost, const std::string& cookies) {
  GetURL = url;
  GetProxyName = proxyHost;
  GetProxyPort = proxyPort;
  Cookie = cookies;
  page_.clear();
  delivered_ = false;
  if (myglobal::Pref.TimeOut > 0) TimeOut = myglobal::Pref.TimeOut * 1000.0;
  const auto code = Begin(url, proxyHost, proxyPort, Referer);
  if (code) return FailLater(*code);
  Open();
}

void myHttpSocket::Event_Connected() {
  const Token t = Take();
  pf::TCPSocket::Event_Connected();
  if (!Current(t)) return;
  // The handler runs before the request is sent; if it closes or restarts the socket, nothing is
  // sent for the old connection.
  if (Connected) Connected(*this);
  if (!Current(t)) return;
  p_ShiyouCheck = true;
  ConnectionCheck = true;
  MP_GET();
}

void myHttpSocket::Describe(transfer::HttpRequest& r) {
  r.method = "GET";
  r.http11 = false;
  r.body.clear();
  r.cookie = Cookie;
  // Redirects and refreshes set Referer to the previous address, so the preference has to be
  // applied here to cover them too.
  if (myglobal::Pref.RefererCheck != 0) r.referer.clear();
}

void myHttpSocket::OnAnswer(int status) {
  (void)status;
  if (!AcceptCoding(true)) return;
  // The status is not examined: whatever answer reaches this point is collected as a page.
  page_.clear();
  SetPhase(Phase::Body);
  if (BodyLength() == 0) BodyEnded();
}

bool myHttpSocket::TakeBody(std::string_view bytes) {
  if (delivered_) return false;
  // The head counts against the cap: with 307200 allowed, a head of 2000 bytes leaves 305200 for
  // the page.
  const size_t room = kPageCap - std::min(kPageCap, Head().Text().size() + page_.size());
  page_.append(bytes.substr(0, room));
  if (bytes.size() <= room) return true;
  // A page that never ends must not fill the memory: its first 307200 bytes are the page.
  MP_Header200();
  return false;
}

void myHttpSocket::BodyEnded() {
  MP_Header200();
}

std::string myHttpSocket::CookiesText() const {
  std::string text;
  for (const std::string& value : Head().Headers("Set-Cookie")) {
    // "a=1; path=/" and "b=2" together give "a=1; b=2; ", the form in which they go back as a
    // Cookie value.
    text += value.substr(0, value.find("; "));
    text += "; ";
  }
  return text;
}

std::string myHttpSocket::MP_URLListupMeta(const std::string& page) {
  if (FindText(page, "refresh") == std::string::npos) return {};
  const size_t meta = FindText(page, "<meta ");
  if (meta == std::string::npos) return {};
  const size_t at = FindText(page, "http://", meta + 6);
  if (at == std::string::npos) return {};
  size_t end = at + 7;
  while (end < page.size() && !EndsUrl(static_cast<unsigned char>(page[end]))) ++end;
  return "http://" + page.substr(at + 7, end - at - 7);
}

void myHttpSocket::MP_Header200() {
  if (delivered_) return;
  delivered_ = true;
  const std::string cookies = CookiesText();
  const std::string target = MP_URLListupMeta(page_);
  // A page that refreshes to its own address is delivered as it is, since following it would only
  // fetch the same page again.
  if (!target.empty() && !pf::TextEq(target, GetURL)) {
    // A refresh is a redirect: bounded with them, and what belongs to one origin stays there.
    if (RedirectKinsi >= 1) return MP_Error(Code::RedirectRefused, 0);
    if (RedirectCount >= kMaxRedirects) return MP_Error(Code::TooManyRedirects, 0);
    ++RedirectCount;
    // Compared while GetURL still holds the page's own address, which meso_HttpGet overwrites.
    const bool same = http::SameOrigin(GetURL, target);
    if (!same) {
      AuthorizationID.clear();
      AuthorizationPass.clear();
    }
    Close();
    Referer = GetURL;
    return meso_HttpGet(target, GetProxyPort, GetProxyName, same ? cookies : std::string());
  }
  // Copied because MP_Initialize, or a new fetch from the handler, clears the members.
  const std::string page = page_;
  const std::string url = GetURL;
  const Token t = Take();
  Close();
  if (URLkanryou) URLkanryou(*this, page, url, cookies);
  // If the handler has begun another fetch, the reset is skipped, as it would wipe that fetch.
  if (Current(t)) MP_Initialize();
}

void myHttpSocket::Restart(const std::string& url, const std::string& referer) {
  (void)referer;
  // A redirect (or the 401 retry on a clean connection). The redirect's own cookies go with
  // the next request only when it stays with their origin.
  const bool retry = Head().Status() == 401;
  // A retry asks for the same address and so repeats the cookies it was sent with; a redirect
  // carries only those its own answer set.
  const std::string cookies = retry ? Cookie : CookiesText();
  if (!retry) Referer = GetURL;
  const bool same = http::SameOrigin(GetURL, url);
  meso_HttpGet(url, GetProxyPort, GetProxyName, same ? cookies : std::string());
}

void myHttpSocket::Event_Error() {
  const int code = LastErrorCode();
  const Token t = Take();
  pf::TCPSocket::Event_Error();
  if (!Current(t)) return;
  // Error is called for every ending that gets this far, even when the close is what completes the
  // page.
  if (Error) Error(*this);
  if (!Current(t)) return;
  const bool closeEnds = !Chunked() && BodyLength() < 0 && CurrentPhase() == Phase::Body;
  if ((code == pf::kSocketLostConnection || code == pf::kSocketConnectionReset) && closeEnds)
    return MP_Header200();
  // A close before the answer was complete is a failed fetch, never silence.
  if (!delivered_) MP_Error(Code::SocketError, 0);
}

void myHttpSocket::MP_Error(Code code, int status) {
  (void)status;
  const Token t = Take();
  Close();
  // Reported before the reset, so the handler can still read GetURL and the other fields of the
  // failed fetch.
  if (DownloadError) DownloadError(*this, transfer::ToInt(code));
  if (Current(t)) MP_Initialize();
}
