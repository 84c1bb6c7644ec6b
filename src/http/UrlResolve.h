#pragma once

#include <string>
#include <string_view>

namespace http {

// Resolves a reference (a redirect's Location value, blanks trimmed) against an absolute
// base URL by RFC 3986 section 5.2, dot segments removed. The fragment of the reference is
// kept; an absolute reference comes back with its dot segments removed.
std::string ResolveReference(std::string_view base, std::string_view reference);

// RFC 3986 section 5.2.4: "/a/b/../c/./d" gives "/a/c/d".
std::string RemoveDotSegments(std::string_view path);

}  // namespace http
