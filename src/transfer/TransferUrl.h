#pragma once

// How a transfer socket reaches a URL: where it connects, what it asks for and what Host
// line it sends. Shared by the probe, the single download and the segment socket.

#include <optional>
#include <string>
#include <string_view>

#include "http/Url.h"
#include "transfer/DownloadErrorCode.h"

namespace transfer {

struct TransferUrl {
  http::Url url;
  bool secure = false;  // https
  bool viaProxy = false;
  std::string connectHost;  // the proxy host, else the URL's host
  int connectPort = 0;      // the proxy port, else the URL's port or the scheme's default
  std::string target;       // request-target: path with query; through a proxy the whole URL
  std::string hostLine;     // the URL's host, ":port" when not the default, also via a proxy

  // Nothing when usable, else the code: BadProxy when only one of proxy host and port is
  // given, BadUrl for anything but an http or https URL with a host (a URL with neither path nor
  // port is refused too; "http://host:8080" asks for "/").
  std::optional<DownloadErrorCode> Prepare(std::string_view text, std::string_view proxyHost,
                                           int proxyPort);
};

}  // namespace transfer
