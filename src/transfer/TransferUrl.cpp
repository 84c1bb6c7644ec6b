/*
 * Works out where a transfer connects and what it asks for, making every check before the first
 * field is written, so a refused call leaves the struct unchanged.
 */
#include "transfer/TransferUrl.h"

namespace transfer {

std::optional<DownloadErrorCode> TransferUrl::Prepare(std::string_view text,
                                                      std::string_view proxyHost, int proxyPort) {
  const bool hostGiven = !proxyHost.empty();
  // Zero or a negative port counts as none: an empty host with -1 goes direct.
  const bool portGiven = proxyPort > 0;
  if (hostGiven != portGiven) return DownloadErrorCode::BadProxy;
  auto parsed = http::ParseUrl(text);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https"))
    return DownloadErrorCode::BadUrl;
  if (!parsed->hasPath && parsed->port == 0) return DownloadErrorCode::BadUrl;
  // Moved from here on, so what follows reads url, not parsed.
  url = std::move(*parsed);
  secure = url.scheme == "https";
  viaProxy = hostGiven;
  connectHost = viaProxy ? std::string(proxyHost) : url.host;
  connectPort = viaProxy ? proxyPort : url.EffectivePort();
  target = viaProxy ? url.WithoutCredentials() : url.path;
  hostLine = http::HostLineValue(url);
  return std::nullopt;
}

}  // namespace transfer
