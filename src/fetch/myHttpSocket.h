#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "transfer/HttpExchange.h"

// The link-import fetch: one page by an HTTP/1.0 GET on the shared exchange (head, chunked
// bodies, redirects with their origin rules, the one 401 retry, the time-out), plus what is
// its own: meta refreshes are followed like redirects (bounded with them), the page is cut
// after 307200 bytes, and the page, its URL and its cookies go to URLkanryou.
class myHttpSocket : public transfer::HttpExchange {
 public:
  static constexpr std::size_t kPageCap = 307200;
  static constexpr int kMaxRedirects = 6;  // redirects and refreshes of one fetch

  myHttpSocket();

  int32_t GetProxyPort = 0;
  std::string GetProxyName;
  std::string GetURL;
  std::string Referer;
  std::string Cookie;  // the Cookie line of the next request (hides the exchange's list)
  bool p_ShiyouCheck = false;

  std::function<void(myHttpSocket&, const std::string& page, const std::string& url,
                     const std::string& cookies)>
      URLkanryou;
  std::function<void(myHttpSocket&, int code)> DownloadError;
  std::function<void(myHttpSocket&)> Connected;
  std::function<void(myHttpSocket&)> Error;

  void meso_HttpGet(const std::string& url, int32_t proxyPort, const std::string& proxyHost,
                    const std::string& cookies);
  void MP_Initialize();
  void MP_Error(transfer::DownloadErrorCode code, int status) override;
  // The referer of a link-import fetch by the preferences (none with prefa.RefererCheck).
  static std::string MP_RefererSet(const std::string& url);

  // The meta refresh target of a page: the first absolute http URL after its first
  // "<meta " (tag and scheme in any letter case); "" when the page asks for no refresh.
  static std::string MP_URLListupMeta(const std::string& page);

 protected:
  void Event_Connected() override;
  void Event_Error() override;

  void Describe(transfer::HttpRequest& request) override;
  void OnAnswer(int status) override;
  void Restart(const std::string& url, const std::string& referer) override;
  bool TakeBody(std::string_view bytes) override;
  void BodyEnded() override;

 private:
  void MP_Header200();
  std::string CookiesText() const;

  std::string page_;
  bool delivered_ = false;
  transfer::SocketTimeOutTimer timer_;
};
