#include "transfer/TransferUrl.h"

namespace transfer {

int TransferUrl::Prepare(std::string_view text, std::string_view proxyHost, int proxyPort) {
  const bool hostGiven = !proxyHost.empty();
  const bool portGiven = proxyPort > 0;
  if (hostGiven != portGiven) return 10;
  auto parsed = http::ParseUrl(text);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return 2;
  if (!parsed->hasPath && parsed->port == 0) return 2;
  url = std::move(*parsed);
  secure = url.scheme == "https";
  viaProxy = hostGiven;
  connectHost = viaProxy ? std::string(proxyHost) : url.host;
  connectPort = viaProxy ? proxyPort : url.EffectivePort();
  target = viaProxy ? url.WithoutCredentials() : url.path;
  hostLine = http::HostLineValue(url);
  return 0;
}

}  // namespace transfer
