#include "downloadwindow/PreSplitCheck.h"

#include "transfer/ResponseHead.h"

namespace PreSplitCheck {

std::string BodySample(std::string_view headerText) {
  const size_t blank = headerText.find("\r\n\r\n");
  if (blank == std::string_view::npos) return "";
  std::string_view body = headerText.substr(blank + 4);
  const size_t next = body.find("\r\n\r\n");
  if (next != std::string_view::npos) body = body.substr(0, next);
  return std::string(body.substr(0, 200));
}

namespace {

// Where the answer after a redirect answer begins: after its announced body when that is
// where a status line stands, else at the next status line.
size_t NextHead(std::string_view text, size_t bodyStart, int64_t bodyLength) {
  if (bodyLength >= 0 && bodyStart + static_cast<size_t>(bodyLength) <= text.size() &&
      text.substr(bodyStart + static_cast<size_t>(bodyLength)).starts_with("HTTP/")) {
    return bodyStart + static_cast<size_t>(bodyLength);
  }
  return text.find("HTTP/", bodyStart);
}

}  // namespace

bool RangeHonoured(std::string_view headerText, double fileSize) {
  size_t at = headerText.starts_with("HTTP/") ? 0 : std::string_view::npos;
  while (at != std::string_view::npos) {
    transfer::ResponseHead head;
    if (head.Feed(headerText.substr(at)) != transfer::ResponseHead::State::Complete) return false;
    const int status = head.Status();
    if (status >= 300 && status < 400) {
      at = NextHead(headerText, at + head.Consumed(), head.ContentLength());
      continue;
    }
    if (status != 206 || head.RangeStart() != kProbeOffset ||
        static_cast<double>(head.RangeTotal()) != fileSize ||
        !head.RangeFits(kProbeOffset, fileSize, false))
      return false;
    // The bounded part asked for counts only with its bytes: a head whose body stops short
    // says nothing of the parts the segments will get. A server that sends the rest of the
    // file instead is judged by its head.
    const size_t body = headerText.size() - (at + head.Consumed());
    return head.RangeEnd() != kProbeOffset + kSampleLength - 1 ||
           (!head.Chunked() && body >= static_cast<size_t>(kSampleLength));
  }
  return false;
}

}  // namespace PreSplitCheck
