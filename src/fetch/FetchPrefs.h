#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The preference rules the page fetchers share.
namespace FetchPrefs {

struct Proxy {
  std::string host;  // empty: a direct connection
  int32_t port = 0;
};

// With prefa.ProxyCheck = 1 the proxy of prefa.Proxy; "ランダム" draws a line of the proxy
// list and uses that line's own port. 80 when a host comes without a port.
Proxy ChooseProxy();

// The referer of a page fetch by prefa.Referer: "Server" the URL up to its last "/",
// "index.html" that and "index.html", else the selected referer script when it is loaded,
// else the text itself. `honourRefererCheck`: with prefa.RefererCheck not 0, none.
std::string RefererFor(std::string_view url, bool honourRefererCheck);

}  // namespace FetchPrefs
