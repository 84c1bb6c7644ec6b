#include "http/Url.h"

#include <utility>

#include "http/Ascii.h"
#include "http/URIed.h"
#include "platform/text/Bytes.h"

namespace http {

namespace {

bool ValidScheme(std::string_view s) {
  if (s.empty() || !ascii::IsAlpha(s[0])) return false;
  for (char c : s)
    if (!ascii::IsAlpha(c) && !ascii::IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Registered names and IPv4 addresses; bytes above 127 pass so that raw IDN hosts survive.
bool ValidHost(std::string_view s) {
  if (s.empty()) return false;
  static constexpr std::string_view kForbidden = "<>\"\\^`{|}[]@:";
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f || kForbidden.find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  return true;
}

bool ValidIpv6(std::string_view s) {
  if (s.find(':') == std::string_view::npos) return false;
  for (char c : s)
    if (!ascii::IsHex(c) && c != ':' && c != '.') return false;
  return true;
}

// "" (no port) or a decimal 1..65535; -1 when invalid.
int ParsePort(std::string_view digits) {
  if (digits.empty()) return 0;
  if (digits.size() > 5) return -1;
  int value = 0;
  for (char c : digits) {
    if (!ascii::IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return (value >= 1 && value <= 65535) ? value : -1;
}

// "host[:port]" or "[ipv6][:port]", the authority after its user info, into url.
bool ParseHostPort(std::string_view authority, Url& url) {
  std::string_view afterHost;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view literal = authority.substr(1, close - 1);
    if (!ValidIpv6(literal)) return false;
    url.host = pf::Lowercase(literal);
    url.ipv6 = true;
    afterHost = authority.substr(close + 1);
    if (!afterHost.empty() && afterHost[0] != ':') return false;
  } else {
    size_t colon = authority.find(':');
    std::string_view host = authority.substr(0, colon);
    if (!ValidHost(host)) return false;
    url.host = pf::Lowercase(host);
    afterHost = colon == std::string_view::npos ? "" : authority.substr(colon);
  }
  if (!afterHost.empty()) {
    int port = ParsePort(afterHost.substr(1));
    if (port < 0) return false;
    url.port = port;
  }
  return true;
}

}  // namespace

// Split first, then decoded: an escaped ":" belongs to the name or the password.
std::string Url::User() const {
  return URIed::MG_URLDecode(std::string_view(userInfo).substr(0, userInfo.find(':')));
}

std::string Url::Password() const {
  size_t colon = userInfo.find(':');
  return colon == std::string::npos
             ? std::string()
             : URIed::MG_URLDecode(std::string_view(userInfo).substr(colon + 1));
}

int Url::EffectivePort() const {
  return port != 0 ? port : DefaultPort(scheme);
}

std::string Url::WithoutCredentials() const {
  std::string out = scheme + "://" + (ipv6 ? "[" + host + "]" : host);
  if (port != 0) out += ":" + std::to_string(port);
  return out + path;
}

int DefaultPort(std::string_view scheme) {
  if (pf::TextEq(scheme, "http")) return 80;
  if (pf::TextEq(scheme, "https")) return 443;
  return 0;
}

std::optional<Url> ParseUrl(std::string_view text) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return std::nullopt;
  size_t sep = text.find("://");
  if (sep == std::string_view::npos || !ValidScheme(text.substr(0, sep))) return std::nullopt;

  Url url;
  url.scheme = pf::Lowercase(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);
  size_t authEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authEnd);
  std::string_view tail = authEnd == std::string_view::npos ? "" : rest.substr(authEnd);

  // The last "@" ends the user info, so "http://a@b@c/" goes to host "c", as browsers do.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    url.userInfo = std::string(authority.substr(0, at));
    url.hasUserInfo = true;
    authority.remove_prefix(at + 1);
  }

  if (!ParseHostPort(authority, url)) return std::nullopt;

  size_t hash = tail.find('#');
  std::string_view pathQuery = tail.substr(0, hash);
  if (hash != std::string_view::npos) url.fragment = std::string(tail.substr(hash + 1));
  url.hasPath = !pathQuery.empty();
  if (pathQuery.empty() || pathQuery[0] == '?') url.path = "/";
  url.path += pathQuery;
  return url;
}

std::string HostLineValue(const Url& url) {
  std::string value = url.ipv6 ? "[" + url.host + "]" : url.host;
  if (url.port != 0 && url.port != DefaultPort(url.scheme)) value += ":" + std::to_string(url.port);
  return value;
}

bool SameOrigin(std::string_view a, std::string_view b) {
  std::optional<Url> ua = ParseUrl(a);
  std::optional<Url> ub = ParseUrl(b);
  return ua && ub && ua->scheme == ub->scheme && ua->host == ub->host &&
         ua->EffectivePort() == ub->EffectivePort();
}

std::string RemoveUserInfo(std::string_view url) {
  std::string out(url);
  size_t sep = out.find("://");
  if (sep == std::string::npos) return out;
  size_t start = sep + 3;
  size_t end = out.find_first_of("/?#", start);
  if (end == std::string::npos) end = out.size();
  size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return out;
  out.erase(start, at + 1 - start);
  return out;
}

namespace {

constexpr size_t kNone = std::string_view::npos;

// Bytes that end a URL in free text when a whole host[:port] comes before them: blanks,
// quotes and angle brackets around a URL or after it.
bool IsSeparator(char c) {
  static constexpr std::string_view kSeparators = " \t\v\f\"<>`";
  return kSeparators.find(c) != kNone;
}

bool IsHostPort(std::string_view text) {
  Url scratch;
  return ParseHostPort(text, scratch);
}

// A host[:port], also with a sentence's punctuation or words of another script glued after
// it ("http://h:8080. Next", "http://h:8080に接続").
bool IsHostPortInProse(std::string_view text) {
  if (IsHostPort(text)) return true;
  while (!text.empty() && (static_cast<unsigned char>(text.back()) >= 0x80 ||
                           std::string_view(".,;:!)'").find(text.back()) != kNone))
    text.remove_suffix(1);
  return IsHostPort(text);
}

// Where the authority that begins at start ends in free text. Its longest reading is
// ParseUrl's: up to "/", "?", "#" (or a line end or NUL, which ParseUrl refuses anywhere),
// with user info to its last "@", so a user info holding blanks, quotes, braces... is masked
// whole. A blank, quote or angle bracket after a whole host[:port] ends the URL, though, so
// that "http://h mail me@example.org" keeps its words; except where the authority is
// followed by a path, query or fragment and ends in a host, or where the word after that
// byte holds a ":" before an "@" ("http://john smith:pw@h").
size_t AuthorityEnd(std::string_view text, size_t start) {
  size_t limit = text.find_first_of(std::string_view("/?#\r\n\0", 6), start);
  if (limit == kNone) limit = text.size();
  const std::string_view whole = text.substr(start, limit - start);
  const size_t wholeAt = whole.rfind('@');
  if (limit < text.size() && std::string_view("/?#").find(text[limit]) != kNone &&
      wholeAt != kNone && IsHostPort(whole.substr(wholeAt + 1)))
    return limit;

  size_t hostStart = start;  // after the latest "@"
  bool separatorSinceHost = false;
  for (size_t i = start; i < limit; ++i) {
    const char c = text[i];
    if (c == '@') {
      hostStart = i + 1;
      separatorSinceHost = false;
    }
    if (!IsSeparator(c)) continue;
    // A separator already in the host part: no host, so the user info goes on.
    if (std::exchange(separatorSinceHost, true)) continue;
    if (!IsHostPortInProse(text.substr(hostStart, i - hostStart))) continue;
    size_t wordEnd = i + 1;
    while (wordEnd < limit && !IsSeparator(text[wordEnd])) ++wordEnd;
    const std::string_view word = text.substr(i + 1, wordEnd - i - 1);
    const size_t at = word.rfind('@');
    if (at != kNone && word.substr(0, at).find(':') != kNone) continue;
    return i;
  }
  return limit;
}

}  // namespace

std::string RemoveUserInfoInText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (size_t sep = text.find("://"); sep != kNone; sep = text.find("://", sep)) {
    const size_t start = sep + 3;
    const size_t end = AuthorityEnd(text, start);
    const size_t at = text.substr(start, end - start).rfind('@');
    if (at == kNone) {
      sep = start;
      continue;
    }
    out.append(text.substr(copied, start - copied));
    copied = start + at + 1;
    sep = copied;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace http
