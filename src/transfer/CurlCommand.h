#pragma once

// The two curl command lines of the curl back end as argument vectors: the header probe and
// the download. No command interpreter sees them, so every value reaches curl as exactly one
// argument. No value a user or a server supplied sits in the vector (another user can read a
// process's arguments): the address, the body, the headers, the referer, the
// user agent, credentials, cookies and the proxy are written to curl's standard input as a
// config file ("-K -"); the vector holds fixed options and numbers only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transfer/HttpExchange.h"

namespace transfer {

// What a curl command is built from; the shell fills it from its properties.
struct CurlCommandInput : RequestSettings {
  std::string url;      // as it goes on the line (encoded, or a redirect target)
  std::string referer;  // "" none
  std::string proxy;    // host; "" none
  int proxyPort = 0;
  int timeOutSeconds = 0;  // > 0: connect time-out, and a stall of that long fails
  int maxRedirects = 6;    // redirect answers curl may still follow; the next one fails
  // Download only. The body goes to standard output, which the shell puts on the file it
  // opened; curl never opens the file by name.
  std::string range;        // "a-b" or "a-"; "" for a whole file
  int64_t resumeFrom = -1;  // > 0: "-C n", the rest from byte n
  std::string ifRange;      // with resumeFrom or range: the version asked for, sent as If-Range
  std::string limitSpeed;   // KB/s as typed; "" none
  // "-D /dev/stderr": the answer heads, to be judged, where the progress meter is.
  bool dumpHead = false;
};

struct CurlCommand {
  std::vector<std::string> argv;  // argv[0] is "curl"
  std::string input;              // curl's config on standard input ("" = none)
};

// The probe: "curl -I -s" and the request options. `get`: a GET whose heads come on standard
// output and whose body is thrown away, for a server that refuses HEAD; the shell stops it once
// the head is in.
CurlCommand ProbeCommand(const CurlCommandInput& in, bool get = false);
// The download: range or resume, body, output, request options, rate limit.
CurlCommand DownloadCommand(const CurlCommandInput& in);

// One config-file value in double quotes, with "\", '"', CR, LF, tab and vertical tab
// escaped as curl's config syntax has them; nullopt when it holds NUL, which no escape
// carries.
std::optional<std::string> CurlConfigQuote(const std::string& value);

// The vector as a shell-like text for the debug log: values quoted, secrets never shown
// (they are not in the vector).
std::string RenderCommand(const CurlCommand& command);

}  // namespace transfer
