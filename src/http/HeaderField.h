#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// The value (blanks and tabs trimmed) of the first header line of `head` whose whole field
// name equals `name`, letter case ignored: "Location" never matches "Content-Location:".
// Lines end at LF or CR LF; the status line and folded continuation lines never match, and
// the search stops at the empty line that ends the head. A trailing ":" on `name` is ignored.
std::optional<std::string> FindHeader(std::string_view head, std::string_view name);

// Every such value, in order (Set-Cookie may come several times).
std::vector<std::string> FindHeaders(std::string_view head, std::string_view name);

// The text with every CR, LF and NUL byte removed: for any text that goes into a request
// line or header (URL, referer, user agent, cookie, custom header), so that it cannot end
// the line and start a header of its own.
std::string StripLineBreaks(std::string_view text);

// A referer as it may be sent: without the "user:password@" of the URL it names (a Referer
// must not carry user info, and servers log it), and without line ends.
std::string RefererValue(std::string_view text);

}  // namespace http
