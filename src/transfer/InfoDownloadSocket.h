#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Date.h"
#include "platform/io/FolderItem.h"
#include "platform/net/TCPSocket.h"
#include "transfer/ChunkedDecoder.h"
#include "transfer/ResponseHead.h"
#include "transfer/SocketTimeOutTimer.h"
#include "transfer/TransferUrl.h"

// The probe: one request for a URL, read up to the head of the answer (with page capture, the
// page too). It follows redirects (six at most), retries once with Basic credentials after a
// 401, and answers with exactly one DownloadInfo or DownloadError per start. The base class's
// Error event says the probe's connection has ended and it is idle.
class InfoDownloadSocket : public pf::TCPSocket, public transfer::TimeOutTarget {
 public:
  InfoDownloadSocket();
  ~InfoDownloadSocket() override;

  // Request settings, read when the request is built.
  double TimeOut = 10000;  // ms of inactivity; 0 = none
  double DownloadRestriction = 0;
  int RedirectKinsi = 0;
  std::string SaveFileName;
  std::vector<std::string> SetCookie;
  std::string UserAgent;
  std::string AuthorizationID;
  std::string AuthorizationPass;
  int AuthorizationOption = 0;  // 1 every request, 0 after a 401, other values never
  std::string FormSendText;
  bool CustomHeaderCheck = false;
  std::array<bool, 8> CustomHeaderUse{};
  std::array<std::string, 8> CustomHeader{};
  bool HTTP11Check = false;
  bool HTTP11ZeroResume = false;
  bool HeaderCheck = false;
  bool ResumeCheck = false;
  double ResumeFileSize = 0;
  bool KakuchoshiCheck = false;
  bool KakuchoshiHogo = false;
  bool DirectorySaveCheck = false;
  bool p_ContentsCheck = false;  // page capture

  // State.
  bool p_ActiveCheck = false;
  bool ConnectionCheck = false;
  std::vector<std::string> Cookie;  // CookieJarEntry values
  std::string ORiginalURL;
  std::string p_NewCookie;
  bool SSLcheck = false;
  std::string FileName;
  int RedirectCount = 0;
  int AuthorizationCount = 0;
  std::string HeaderSoce;
  std::string p_RedirectSoce;
  std::optional<pf::Date> ModifiedDate;
  double TotalFileSize = -1;
  std::string p_Buffer;
  bool p_SoceEventCheck = false;
  std::string CRLF = "\r\n";

  std::function<void(InfoDownloadSocket&, int code, const std::string& fileName,
                     const std::string& url, const std::string& headerText,
                     const std::string& reason)>
      DownloadError;
  std::function<void(InfoDownloadSocket&, double size, const std::string& fileName, int version,
                     const std::string& finalURL, const std::string& headerText,
                     const std::optional<pf::Date>& modifiedDate)>
      DownloadInfo;
  std::function<void(InfoDownloadSocket&, const std::string& page)> Soce;
  std::function<void(InfoDownloadSocket&, const std::string& request)> Get;
  std::function<void(InfoDownloadSocket&, const std::string& chunk)> GotData;

  void MP_Initialize();
  void MP_DownloadStart(const std::string& url, const pf::FolderItem& folder,
                        const std::string& proxyHost, int proxyPort, const std::string& referer);
  void MP_Error(int code, int status) override;

 protected:
  void Event_Connected() override;
  void Event_DataAvailable() override;
  void Event_Error() override;

  void MP_DownloadStart2();
  void MP_GET(bool withAuthorization);
  void MP_Header30X();
  void MP_Header401();
  void MP_Header200(int version, int status);
  void MP_SoceSave(std::string_view body, bool collected);
  void DeliverPage();

 private:
  void OnHead(const std::string& read);
  void OnBody(std::string_view body, bool collected);
  bool StillCurrent(std::uint64_t request) const { return request == request_; }

  pf::FolderItem DownloadFolder;
  std::string Referer;
  std::string Proxy;
  int ProxyPort = 0;
  transfer::TransferUrl target_;
  std::vector<std::string> ownerCookies_;  // the owner's cookies, sent to their origin only
  std::string firstURL_;
  transfer::ResponseHead head_;
  transfer::ChunkedDecoder decoder_;
  bool ChunkCheck = false;
  bool answered_ = false;  // a 200/206 head was handled on this connection
  int64_t bodyBytes_ = 0;
  std::uint64_t request_ = 0;  // bumped by every start and reset
  transfer::SocketTimeOutTimer timer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
