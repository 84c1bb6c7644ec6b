// Set-Cookie values a server sends, as the jar merges them and as the sender picks them for a
// request. Input: request URL, 0xFF, origin URL, then Set-Cookie values, each after 0xFF.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "downloadwindow/WindowCookieJar.h"
#include "http/Cookie.h"
#include "http/Url.h"
#include "platform/text/Bytes.h"
#include "transfer/RedirectCookies.h"

namespace {

// Hosts a cookie may pass between: the same host, the origin's own sub-domains (a cookie
// without "domain=" covers them), or two hosts under one domain that has a dot in it (so
// never a bare top-level suffix).
bool ShareDomain(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.size() > b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0 &&
      a[a.size() - b.size() - 1] == '.')
    return true;
  size_t i = a.size(), j = b.size();
  while (i > 0 && j > 0 && a[i - 1] == b[j - 1]) --i, --j;
  std::string_view common = std::string_view(a).substr(i);
  // Start the shared part at a label.
  if (!((i == 0 || a[i - 1] == '.') && (j == 0 || b[j - 1] == '.'))) {
    const size_t dot = common.find('.');
    if (dot == std::string_view::npos) return false;
    common.remove_prefix(dot + 1);
  }
  return common.find('.') != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::Bytes(data, size);
  std::vector<std::string> parts = fuzz::Parts(input, 2 + 8);
  while (parts.size() > 2 && parts.back().empty()) parts.pop_back();
  const std::string& request = parts[0];
  // A jar entry's URL ends at its first Chr(1).
  const std::string origin = parts[1].substr(0, parts[1].find('\x01'));
  const std::optional<http::Url> requestUrl = http::ParseUrl(pf::Trim(request));
  const std::optional<http::Url> originUrl = http::ParseUrl(pf::Trim(origin));

  std::vector<std::string> jar;
  for (size_t k = 2; k < parts.size(); ++k) {
    const std::string entry = origin + '\x01' + parts[k];
    WindowCookieJar::Merge(jar, entry);
    fuzz::Expect(jar.size() <= WindowCookieJar::kMergedLimit, "the jar outgrew its limit");
    (void)WindowCookieJar::Domain(entry);
    if (!myglobal::MG_Cookie(request, entry)) continue;
    if (requestUrl && originUrl)
      fuzz::Expect(ShareDomain(requestUrl->host, originUrl->host),
                   "a cookie goes to a host outside its origin's domain");
  }
  (void)transfer::CookiesAfterRedirect(request, origin, {"a=b"}, jar);
  return 0;
}
