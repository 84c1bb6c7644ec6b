#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/HttpExchange.h"

// The cookie and form fetch of the item settings window: one page by HTTP/1.1 on the shared
// exchange (head, chunked bodies, redirects with their origin rules, the one 401 retry, the
// time-out), reported as the cookies it sets, its forms, or, for a form sent with
// FormURLCheck, the page or the redirect target. Three redirects are followed.
class CookieSocket : public transfer::HttpExchange {
 public:
  static constexpr int kMaxRedirects = 3;
  static constexpr std::size_t kPageCap = 1 << 20;  // a page's bytes held at most

  CookieSocket();

  bool GETCheck = false;      // a form goes as the query of a GET
  bool FormURLCheck = false;  // report the page or the redirect target of a form
  bool HeaderActionCheck = false;
  std::string ORiginalURL;
  std::string Buffer;  // the answer: head and page

  std::function<void(CookieSocket&)> Error;
  std::function<void(CookieSocket&)> Connected;
  std::function<void(CookieSocket&, int code, const std::string& name)> DownloadError;
  std::function<void(CookieSocket&, const std::string& cookies)> GetCookie;
  std::function<void(CookieSocket&, const std::string& forms)> HTMLform;
  std::function<void(CookieSocket&, const std::string& text, bool isRedirect)> FormRedirect;

  void MP_DownloadStart(const std::string& url, const std::string& proxyHost, int proxyPort,
                        const std::string& referer);
  void MP_Initialize();
  void MP_Error(transfer::DownloadErrorCode code, int status) override;

  // The forms of a page: each "<form" up to its "</form>" (or the next "<form", or the end),
  // followed by Chr(0) Chr(1).
  static std::string FormsText(const std::string& text);

 protected:
  void Event_Connected() override;
  void Event_Error() override;

  void Describe(transfer::HttpRequest& request) override;
  void OnAnswer(int status) override;
  bool TakeRedirect(const std::string& target) override;
  void Restart(const std::string& url, const std::string& referer) override;
  bool TakeBody(std::string_view bytes) override;
  void BodyEnded() override;

 private:
  void MP_Header200();
  std::string CookiesText() const;

  transfer::SocketTimeOutTimer timer_;
};
