/*
 * Carries cookies along a redirect chain: the caller holds the jar, each answer adds to it, and it
 * is filtered anew for each target, so remember an answer's cookies before asking for its
 * target's.
 */
#include "transfer/RedirectCookies.h"

#include "http/Cookie.h"
#include "http/Url.h"
#include "http/UrlResolve.h"
#include "platform/text/Bytes.h"

namespace transfer {

std::string RedirectTarget(const ResponseHead& head, const std::string& url) {
  const auto location = head.Header("Location");
  if (!location || location->empty()) return {};
  // A relative Location resolves against `url`, so pass the current hop's URL, not the chain's
  // first.
  return http::ResolveReference(url, *location);
}

void RememberCookies(const ResponseHead& head, const std::string& url,
                     std::vector<std::string>& jar) {
  const std::string origin = http::RemoveUserInfo(url);
  for (const std::string& v : head.Headers("Set-Cookie"))
    jar.push_back(origin + '\x01' + pf::Trim(v));
}

std::vector<std::string> CookiesAfterRedirect(const std::string& target,
                                              const std::string& firstUrl,
                                              const std::vector<std::string>& ownerCookies,
                                              const std::vector<std::string>& jar) {
  std::vector<std::string> next;
  // Compared with the first URL, not the previous hop: a chain that returns to its first origin
  // gets these cookies again.
  if (http::SameOrigin(firstUrl, target)) next = ownerCookies;
  for (const std::string& entry : jar) {
    // The text after the first Chr(1) goes on whole, attributes included; without a Chr(1), npos +
    // 1 wraps to 0 and the entire entry is taken.
    if (myglobal::MG_Cookie(target, entry)) next.push_back(entry.substr(entry.find('\x01') + 1));
  }
  return next;
}

}  // namespace transfer
