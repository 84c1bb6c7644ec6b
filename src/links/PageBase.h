#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace links {

// Where the relative links of one page point: its scheme, its host and its folders. Links take
// the page's own scheme, so those of an https page stay on https.
class PageBase {
 public:
  explicit PageBase(std::string_view pageURL);

  // The text between the URL's first "//" and the next "/".
  const std::string& Host() const { return host_; }
  // The page's folder: scheme, host and every folder, each followed by "/".
  const std::string& Base() const { return base_; }

  // The link an href or frame value stands for, or none.
  std::optional<std::string> ResolveHref(std::string_view value) const;
  // The link a src value stands for, or none; with sameHostOnly an absolute link must lie on
  // `host` (letter case ignored).
  std::optional<std::string> ResolveSrc(std::string_view value, bool sameHostOnly,
                                        std::string_view host) const;

 private:
  std::optional<std::string> SchemeRelative(std::string_view value) const;
  std::optional<std::string> Climb(std::string_view value) const;

  std::string scheme_;              // "http://" or "https://"
  std::vector<std::string> parts_;  // the host, then each folder
  std::string host_;
  std::string base_;
};

// The host of a link: the text between its first "//" and the next "/"; "" without "//".
std::string LinkHost(std::string_view link);

}  // namespace links
