/*
 * Fetches one page and reports it through callbacks as cookies, as forms or, with FormURLCheck
 * set, as the page text or redirect target that a form led to. MP_DownloadStart opens the
 * exchange, Event_Connected sends the request, OnAnswer lets only status 200 through, TakeBody
 * gathers bytes in Buffer, and MP_Header200 delivers them. HeaderActionCheck lets an answer be
 * delivered once. A handler may start another fetch on this same socket, so a Token taken
 * beforehand is tested wherever work follows a callback.
 */
#include "fetch/CookieSocket.h"

#include <algorithm>

#include "app/TextConversion.h"
#include "platform/core/CatchAtEnd.h"
#include "platform/text/Bytes.h"
#include "prefs/Pref.h"

using Code = transfer::DownloadErrorCode;

namespace {

// Form tags in any letter case written as "<form" and "</form".
std::string LowerFormTags(std::string text) {
  for (std::string_view tag : {std::string_view("<form"), std::string_view("</form")}) {
    // Overwriting in place works because a match has the tag's own length: "</FORM>" becomes
    // "</form>". FormsText needs this, as its searches respect letter case.
    for (size_t at = 0; at + tag.size() <= text.size(); ++at)
      if (pf::StartsWithText(std::string_view(text).substr(at), tag))
        std::copy(tag.begin(), tag.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return text;
}

}  // namespace

CookieSocket::CookieSocket() : HttpExchange("CookieSocket", timer_) {
  MaxRedirects = kMaxRedirects;
}

void CookieSocket::MP_Initialize() {
  pf::CatchAtEnd("CookieSocket", "MP_Initialize", [&] {
    ResetExchange();
    GETCheck = false;
    FormURLCheck = false;
    HeaderActionCheck = false;
    Buffer.clear();
  });
}

void CookieSocket::MP_DownloadStart(const std::string& url, const std::string& proxyHost,
                                    int proxyPort, const std::string& referer) {
  HeaderActionCheck = false;
  Buffer.clear();
  ORiginalURL = url;
  std::string target = url;
  // A GET form is its query; it has no body.
  if (GETCheck && !FormSendText.empty()) {
    // With FormSendText "q=2", "/s" becomes "/s?q=2" and "/s?a=1" becomes "/s?a=1&q=2".
    target += (target.find('?') == std::string::npos ? "?" : "&") + FormSendText;
    FormSendText.clear();
  }
  // A preference of 30 sets 30000; zero or less leaves TimeOut as it stands.
  if (myglobal::Pref.TimeOut > 0) TimeOut = myglobal::Pref.TimeOut * 1000.0;
  const auto code = Begin(target, proxyHost, proxyPort, referer);
  if (code) return FailLater(*code);
  Open();
}

void CookieSocket::Restart(const std::string& url, const std::string& referer) {
  // A flag left set would make TakeBody refuse the next page. ORiginalURL is not touched and keeps
  // the address the fetch began with.
  HeaderActionCheck = false;
  Buffer.clear();
  const auto code = Begin(url, ProxyHost(), ProxyPort(), referer);
  if (code) return FailLater(*code);
  Open();
}

void CookieSocket::Event_Connected() {
  const Token t = Take();
  pf::TCPSocket::Event_Connected();
  if (!Current(t)) return;
  ConnectionCheck = true;
  MP_GET();
  if (!Current(t)) return;
  if (Connected) Connected(*this);
}

void CookieSocket::Describe(transfer::HttpRequest& r) {
  r.http11 = true;
  r.cookie = transfer::CookieValue(SetCookie, false);
}

std::string CookieSocket::CookiesText() const {
  std::string text;
  for (const std::string& value : Head().Headers("Set-Cookie")) {
    // "id=5; Path=/" yields "id=5"; a value without "; " is taken whole, since find then answers
    // npos.
    text += value.substr(0, value.find("; "));
    text += "\r\n";
  }
  return text;
}

void CookieSocket::OnAnswer(int status) {
  if (status != 200) return MP_Error(Code::BadAnswer, status);
  if (!AcceptCoding(true)) return;
  // The head goes in first, so it counts towards kPageCap and is part of what MG_CharSet sees.
  Buffer = Head().Text();
  SetPhase(Phase::Body);
  // With an announced length of 0 no body bytes follow to end the answer, so it ends here.
  if (BodyLength() == 0) BodyEnded();
}

bool CookieSocket::TakeBody(std::string_view bytes) {
  if (HeaderActionCheck) return false;
  // The min keeps the unsigned subtraction from wrapping when the head alone exceeds the cap. With
  // 1048000 of 1048576 bytes held, room is 576: a piece of 1000 is cut to 576 and the page is
  // delivered at once.
  const size_t room = kPageCap - std::min(kPageCap, Buffer.size());
  Buffer.append(bytes.substr(0, room));
  if (bytes.size() <= room) return true;
  MP_Header200();
  return false;
}

void CookieSocket::BodyEnded() {
  MP_Header200();
}

std::string CookieSocket::FormsText(const std::string& text) {
  std::string forms;
  size_t at = text.find("<form");
  while (at != std::string::npos) {
    const size_t next = text.find("<form", at + 5);
    size_t end = text.find("</form>", at + 5);
    // An unclosed form stops where the next begins: "<form A><form B></form>" gives "<form A>" and
    // "<form B>". With neither a closing tag nor another form it runs to the end of the text.
    if (end == std::string::npos || (next != std::string::npos && next < end)) end = next;
    forms += text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The length is given because a plain C string would end at the zero byte.
    forms += std::string("\0\1", 2);
    at = next;
  }
  return forms;
}

void CookieSocket::MP_Header200() {
  if (HeaderActionCheck) return;
  // Set before Close and the callbacks, so that a second ending of the same answer returns above.
  HeaderActionCheck = true;
  const Token t = Take();
  Close();
  // Copies, because MP_Initialize or a fetch begun by a handler clears Buffer while the text is
  // still needed.
  const std::string answer = Buffer;
  const std::string cookies = CookiesText();
  const std::string charset = myglobal::MG_CharSet(answer);
  const std::string text =
      charset.empty() ? answer : LowerFormTags(myglobal::MG_textconInternet(answer, charset).bytes);
  if (FormURLCheck && FormRedirect) {
    FormRedirect(*this, text, false);
    if (!Current(t)) return;
  }
  if (HTMLform) {
    HTMLform(*this, FormsText(text));
    if (!Current(t)) return;
  }
  // The reset comes before the last callback, so a fetch started inside GetCookie is not wiped
  // afterwards.
  MP_Initialize();
  if (GetCookie) GetCookie(*this, cookies);
}

bool CookieSocket::TakeRedirect(const std::string& target) {
  const Token t = Take();
  if (GetCookie) GetCookie(*this, CookiesText());
  if (!Current(t)) return true;
  // False leaves the redirect to the exchange. For a checked form the target itself is the result,
  // so it is reported and not fetched.
  if (!FormURLCheck) return false;
  MP_Initialize();
  if (FormRedirect) FormRedirect(*this, target, true);
  return true;
}

void CookieSocket::Event_Error() {
  const int code = LastErrorCode();
  const Token t = Take();
  pf::TCPSocket::Event_Error();
  if (!Current(t)) return;
  // Without chunks or an announced length, only the close marks the end of the page, so such a
  // close is a success.
  const bool closeEnds = !Chunked() && BodyLength() < 0 && CurrentPhase() == Phase::Body;
  if ((code == pf::kSocketLostConnection || code == pf::kSocketConnectionReset) && closeEnds)
    return MP_Header200();
  if (HeaderActionCheck || CurrentPhase() == Phase::Idle) {
    MP_Initialize();
    if (Error) Error(*this);
    return;
  }
  // A close before the answer was complete is a failed fetch, never silence.
  MP_Error(Code::SocketError, 0);
}

void CookieSocket::MP_Error(Code code, int status) {
  (void)status;
  // Reset first, so that a fetch started by the DownloadError handler survives.
  MP_Initialize();
  if (DownloadError) DownloadError(*this, transfer::ToInt(code), "");
}
