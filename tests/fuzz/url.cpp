// URL parsing, the credential removers and RFC 3986 resolution of a reference against a base.
// Input: base URL, 0xFF, reference.
#include <string>

#include "FuzzSupport.h"
#include "http/Url.h"
#include "http/UrlResolve.h"

namespace {

bool HasLineBreak(const std::string& s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

// The free-text masker finds the user info ParseUrl finds in a URL on its own: always when
// the user info holds no blank, quote or angle bracket, and whatever it holds when a path,
// query or fragment follows the authority.
void CheckMaskedText(const std::string& text, const http::Url& url) {
  const bool plain = url.userInfo.find_first_of(" \t\v\f\"<>`") == std::string::npos;
  const bool pathFollows = text.find_first_of("/?#", text.find("://") + 3) != std::string::npos;
  if (!plain && !pathFollows) return;
  const std::optional<http::Url> masked = http::ParseUrl(http::RemoveUserInfoInText(text));
  fuzz::Expect(masked && !masked->hasUserInfo, "the text masker left user info ParseUrl takes");
}

void CheckUrl(const std::string& text) {
  const std::optional<http::Url> url = http::ParseUrl(text);
  if (!url) return;
  fuzz::Expect(!HasLineBreak(url->host) && !HasLineBreak(url->path) && !HasLineBreak(url->userInfo),
               "a parsed URL holds a line break");
  fuzz::Expect(!url->path.empty(), "a parsed URL has an empty path");
  fuzz::Expect(url->port >= 0 && url->port <= 65535, "a port out of range");
  (void)url->User();
  (void)url->Password();
  (void)http::HostLineValue(*url);
  const std::string bare = url->WithoutCredentials();
  const std::optional<http::Url> again = http::ParseUrl(bare);
  fuzz::Expect(again && !again->hasUserInfo, "the URL without credentials has user info");
  if (url->hasUserInfo) {
    const std::optional<http::Url> removed = http::ParseUrl(http::RemoveUserInfo(text));
    fuzz::Expect(!removed || !removed->hasUserInfo, "RemoveUserInfo left user info");
    CheckMaskedText(text, *url);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
  const std::string& base = parts[0];
  const std::string& reference = parts[1];
  CheckUrl(base);
  (void)http::RemoveUserInfoInText(base + " " + reference);
  (void)http::SameOrigin(base, reference);
  (void)http::RemoveDotSegments(reference);
  const std::string resolved = http::ResolveReference(base, reference);
  CheckUrl(resolved);
  return 0;
}
