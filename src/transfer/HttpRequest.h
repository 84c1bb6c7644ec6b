#pragma once

// The request text of every transfer socket (probe, single download, segment): one request,
// written in one write, with the header lines in the fixed order the servers have always seen.
//
//   transfer::HttpRequest r;
//   r.target = "/file.zip";  r.host = "example.org:8080";  r.http11 = true;  r.rangeFrom = 100;
//   r.userAgent = ua;  AddHeaderSlots(r, ...);  r.authorization = BasicAuthorization(id, pw);
//   socket.Write(r.Build());
//
// Every text is cleaned of CR, LF and NUL as it is written, so no field can end its line and
// start a header of its own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

struct HttpRequest {
  std::string method = "GET";
  std::string target;           // the path with query, or the absolute URL; escaped when built
  bool http11 = false;          // HTTP/1.1 (with "Connection: Close" unless told), else HTTP/1.0
  bool connectionClose = true;  // with http11: the "Connection: Close" line
  std::optional<int64_t> rangeFrom;  // "Range: bytes=N-"
  std::optional<int64_t> rangeTo;    // with rangeFrom: "Range: bytes=N-M", M the last byte
  std::string host;                  // the Host value (host, ":port" when not the default)
  std::string userAgent;             // no line when empty
  std::vector<std::string> lines;    // further whole lines in order (Accept-Language, custom)
  std::string referer;               // no line when empty
  std::string cookie;                // the Cookie value; no line when empty
  std::string authorization;         // the Authorization value; no line when empty
  std::string body;                  // a urlencoded form; not empty = Content-Type and -Length

  std::string Build() const;
};

// "Basic " + Base64 of id ":" password.
std::string BasicAuthorization(std::string_view id, std::string_view password);

// The Cookie value of `values`, each followed by "; "; with `cutAtSemicolon` each value is
// first cut before its first ";" (its attributes).
std::string CookieValue(const std::vector<std::string>& values, bool cutAtSemicolon);

// The User-Agent, Accept-Language, custom and Referer fields of a request from a socket's
// settings: without custom headers the user agent, "Accept-Language: ja,en-us" and the referer;
// with them slot 0 gates the user agent, slot 1 the referer, slot 3 replaces the language line
// and slots 2, 4 to 7 add their text. A slot's text may hold several lines; each becomes one.
void AddHeaderSlots(HttpRequest& request, std::string_view userAgent, std::string_view referer,
                    bool customHeaderCheck, const std::array<bool, 8>& use,
                    const std::array<std::string, 8>& header);

}  // namespace transfer
