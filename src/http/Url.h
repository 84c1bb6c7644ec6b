#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

// The parts of an absolute URL as the request builders need them.
struct Url {
  std::string scheme;    // lower case ("http", "https")
  std::string userInfo;  // "user:password" as written, without the "@"; empty when none
  std::string host;      // lower case; an IPv6 literal without its brackets
  int port = 0;          // the port written in the URL, 0 when none
  std::string path;      // path with query, never empty ("/" when the URL has none)
  std::string fragment;  // text after "#", without it
  bool hasUserInfo = false;
  bool hasPath = false;  // false for "http://host" and "http://host:8080"
  bool ipv6 = false;

  std::string User() const;      // userInfo before its first ":", %XX decoded
  std::string Password() const;  // userInfo after its first ":", %XX decoded
  // The written port, else the scheme's default (80, 443), else 0.
  int EffectivePort() const;
  // The URL without user info and fragment, as sent through a proxy.
  std::string WithoutCredentials() const;
};

// Default port of a scheme ("http" 80, "https" 443, letter case ignored), 0 for any other.
int DefaultPort(std::string_view scheme);

// Parses "scheme://[userinfo@]host[:port][/path][?query][#fragment]". Fails (nullopt) on a
// missing scheme or host, a bad port or IPv6 literal, and on CR, LF or NUL anywhere, so
// that nothing parsed from a URL can split a request line.
std::optional<Url> ParseUrl(std::string_view text);

// The value of the Host line: the host (bracketed when IPv6), with ":" + port when the URL
// names a port other than its scheme's default.
std::string HostLineValue(const Url& url);

// True when both URLs parse and have the same scheme, host and effective port (letter
// case ignored): the test for keeping credentials across a redirect.
bool SameOrigin(std::string_view a, std::string_view b);

// The URL with any "user:password@" removed from its authority, for logs and display.
// Text without "://" comes back unchanged.
std::string RemoveUserInfo(std::string_view url);

// A free text (a log message, a comment) with the "user:password@" of every URL in it
// removed. After each "://" the user info runs to the last "@" of the authority as ParseUrl
// reads it (up to "/", "?" or "#"), whatever bytes it holds; only a blank, quote or angle
// bracket right after a whole host[:port] ends a URL early, so the words of a message after
// an ordinary URL stay. Line ends and NUL end every URL.
std::string RemoveUserInfoInText(std::string_view text);

}  // namespace http
