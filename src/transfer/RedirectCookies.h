#pragma once

#include <string>
#include <vector>

#include "transfer/ResponseHead.h"

namespace transfer {

// The URL a redirect answer to `url` leads to; empty when it names none (no Location, an empty
// one, or one that does not resolve), which the sockets report as code 2.
std::string RedirectTarget(const ResponseHead& head, const std::string& url);

// Appends the answer's Set-Cookie values to `jar` as cookie-jar entries of `url`
// (origin without user info, Chr(1), the trimmed Set-Cookie text).
void RememberCookies(const ResponseHead& head, const std::string& url,
                     std::vector<std::string>& jar);

// The cookies a request to `target` carries after a redirect: the owner's own cookies only while
// the target keeps the first URL's origin, then every jar entry that may be sent there.
std::vector<std::string> CookiesAfterRedirect(const std::string& target,
                                              const std::string& firstUrl,
                                              const std::vector<std::string>& ownerCookies,
                                              const std::vector<std::string>& jar);

}  // namespace transfer
