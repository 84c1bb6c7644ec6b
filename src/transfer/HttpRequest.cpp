/*
 * Turns a request's fields into the text sent to the server. AddHeaderSlots, CookieValue and
 * BasicAuthorization prepare field values, and Build joins them without changing the request.
 * Optional headers are left out when their field is empty, so a caller switches one off by leaving
 * it unset.
 */
#include "transfer/HttpRequest.h"

#include "http/HeaderField.h"
#include "http/URIed.h"
#include "platform/text/Base64.h"

namespace transfer {

namespace {

// Only the value is stripped: the name is written as given and must bring its own ": ", or be
// empty when the value is a whole header line.
void Line(std::string& out, std::string_view name, std::string_view value) {
  out += name;
  out += http::StripLineBreaks(value);
  out += "\r\n";
}

// Splits a slot's text at its line ends, so that each line is written on its own.
void AddLines(std::vector<std::string>& lines, std::string_view text) {
  std::size_t start = 0;
  // For "A: 1\r\nB: 2" the pieces are "A: 1", an empty one between CR and LF, and "B: 2"; the
  // blank check drops the empty one, which would otherwise end the head early.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = http::StripLineBreaks(text.substr(start, end - start));
    if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
    start = end + 1;
  }
}

}  // namespace

std::string HttpRequest::Build() const {
  std::string out;
  out.reserve(256 + body.size());
  out += http::StripLineBreaks(method);
  out += ' ';
  // A typed or extracted URL may hold blanks, tabs or quotes, which would break the line.
  out += URIed::MG_TargetEncode(target);
  out += http11 ? " HTTP/1.1\r\n" : " HTTP/1.0\r\n";
  if (rangeFrom)
    Line(out, "Range: bytes=",
         std::to_string(*rangeFrom) + "-" + (rangeTo ? std::to_string(*rangeTo) : ""));
  Line(out, "Host: ", host);
  if (http11 && connectionClose) out += "Connection: Close\r\n";
  if (!userAgent.empty()) Line(out, "User-Agent: ", userAgent);
  for (const std::string& l : lines) Line(out, "", l);
  if (!referer.empty()) Line(out, "Referer: ", http::RefererValue(referer));
  if (!cookie.empty()) Line(out, "Cookie: ", cookie);
  if (!authorization.empty()) Line(out, "Authorization: ", authorization);
  if (!body.empty()) {
    out += "Content-Type: application/x-www-form-urlencoded\r\n";
    // Counts the bytes of body, which is appended unaltered after the blank line, so the two must
    // stay in step.
    Line(out, "Content-Length: ", std::to_string(body.size()));
  }
  out += "\r\n";
  out += body;
  return out;
}

std::string BasicAuthorization(std::string_view id, std::string_view password) {
  std::string pair(id);
  pair += ':';
  pair += password;
  return "Basic " + pf::EncodeBase64MBS(pair);
}

std::string CookieValue(const std::vector<std::string>& values, bool cutAtSemicolon) {
  std::string out;
  for (const std::string& v : values) {
    std::string_view part = v;
    // Without a ";" find gives npos and the whole value stays: "a=1; Path=/" and "b=2" become
    // "a=1; b=2; ".
    if (cutAtSemicolon) part = part.substr(0, part.find(';'));
    out += part;
    out += "; ";
  }
  return out;
}

void AddHeaderSlots(HttpRequest& request, std::string_view userAgent, std::string_view referer,
                    bool customHeaderCheck, const std::array<bool, 8>& use,
                    const std::array<std::string, 8>& header) {
  const auto on = [&](int k) { return customHeaderCheck && use[k]; };
  if (!customHeaderCheck || on(0)) request.userAgent = std::string(userAgent);
  if (!customHeaderCheck) request.lines.push_back("Accept-Language: ja,en-us");
  // Goes ahead of the loop so that slot 3 stands where the language line would.
  if (on(3)) AddLines(request.lines, header[3]);
  for (int k : {2, 4, 5, 6, 7})
    if (on(k)) AddLines(request.lines, header[k]);
  if (!customHeaderCheck || on(1)) request.referer = std::string(referer);
}

}  // namespace transfer
