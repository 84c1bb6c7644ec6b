#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Thread.h"

class PageSourceWindow;
class SoceGetHTTPSocket;

// One page-source fetch for a URL-translation stage: takes a free page-source socket of its
// window, configures it and starts the request; the socket's page comes back to MP_Soce,
// which runs the stage on it and carries the result into the window's queue.
class SoceGetThread : public pf::Thread {
 public:
  std::string p_URL;
  SoceGetHTTPSocket* p_HTTPSocket = nullptr;
  PageSourceWindow* p_DownloadWindowS = nullptr;
  std::weak_ptr<const bool> p_WindowLife;  // the window's PageSourceLife
  std::string p_Proxy;
  int32_t p_ProxyPort = 0;
  std::string p_Referer;
  std::string p_ScriptName;
  int32_t p_SplitNo = 0;
  std::string p_OriginalURL;
  std::string p_Container;
  std::vector<std::string> p_Cookie;
  bool p_HeaderCheck = false;
  std::string p_FormSendText;
  std::string p_Comment;
  std::string p_ItemKey;  // the item that waits for this fetch

  void MP_SoceGet();
  void MP_Soce(const std::string& page, const std::string& finalURL, const std::string& newCookie);
  // The fetch ended without a page to run the stage on (an ftp redirect).
  void MP_SoceEnded(const std::string& reason);

 protected:
  void Run() override;

 private:
  std::string MP_RefererSet(const std::string& url) const;
  bool WindowAlive() const;
  SoceGetHTTPSocket* TakeSocket();
  void StartOn(SoceGetHTTPSocket& s);
  void Configure(SoceGetHTTPSocket& s);
  void MP_AddressLines(const std::string& result, const std::string& fileNames,
                       const std::string& referer, const std::string& cookie);
  // Clears the waiting item and lets the queue go on, only while that item is still current
  // and the queue runs.
  void MP_EmptyResult();
};
