/*
 * Decides whether a stored cookie goes with a request. The entry is split into origin URL and
 * cookie text, the attributes are read, and then domain, Secure flag and path are tested in turn,
 * the first failure ending the check. Nothing is kept between calls.
 */
#include "http/Cookie.h"

#include <optional>
#include <string>

#include "http/Url.h"
#include "platform/text/Bytes.h"

namespace myglobal {

namespace {

// Both lower case. Matches on a label boundary only: "example.com" is not "badexample.com".
bool DomainMatch(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  if (host == domain) return true;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

struct CookieAttributes {
  std::optional<std::string> domain, path;
  bool secure = false;
};

CookieAttributes ReadAttributes(std::string_view cookie) {
  CookieAttributes attrs;
  size_t semi = cookie.find(';');
  while (semi != std::string_view::npos) {  // the first field is name=value
    cookie.remove_prefix(semi + 1);
    semi = cookie.find(';');
    // After the last ";" semi is npos: substr then takes the rest as the final attribute, and the
    // loop ends.
    std::string_view field = cookie.substr(0, semi);
    size_t eq = field.find('=');
    std::string name = pf::Trim(field.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : pf::Trim(field.substr(eq + 1));
    // The first domain and the first path win; repeats are ignored.
    if (pf::TextEq(name, "domain") && !attrs.domain)
      attrs.domain = pf::Lowercase(value);
    else if (pf::TextEq(name, "path") && !attrs.path)
      attrs.path = value;
    else if (pf::TextEq(name, "secure"))
      attrs.secure = true;
  }
  return attrs;
}

std::string Directory(const std::string& pathWithQuery) {
  // The query is cut first, since it may hold a "/" of its own: "/a/b?x=/c" gives "/a/".
  std::string path = pathWithQuery.substr(0, pathWithQuery.find('?'));
  // With no "/" at all, npos + 1 wraps to 0 and the result is empty, a prefix of any path.
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

bool MG_Cookie(std::string_view url, std::string_view entry) {
  size_t sep = entry.find('\x01');
  if (sep == std::string_view::npos) return false;
  std::string cookie = pf::Trim(entry.substr(sep + 1));
  if (cookie.empty()) return false;
  std::optional<http::Url> target = http::ParseUrl(pf::Trim(url));
  std::optional<http::Url> origin = http::ParseUrl(pf::Trim(entry.substr(0, sep)));
  if (!target || !origin) return false;

  CookieAttributes attrs = ReadAttributes(cookie);
  std::string domain = attrs.domain ? *attrs.domain : std::string();
  while (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  if (domain.empty()) domain = origin->host;
  // Tests the origin, not the target: a cookie from a.example with "domain=b.example" ends here,
  // whatever URL is requested.
  if (!DomainMatch(origin->host, domain)) return false;
  if (attrs.domain && domain.find('.') == std::string::npos) {
    // A bare suffix such as "com" would reach every site under it: only the very host that
    // named itself gets such a cookie back.
    if (domain != origin->host || target->host != domain) return false;
  }
  if (!DomainMatch(target->host, domain)) return false;

  if (attrs.secure && target->scheme != "https") return false;

  // An empty "path=" counts as a missing one.
  std::string path = attrs.path && !attrs.path->empty() ? *attrs.path : Directory(origin->path);
  return target->path.compare(0, path.size(), path) == 0;
}

}  // namespace myglobal
