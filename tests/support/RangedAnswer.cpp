/*
 * Builds a scripted answer to a request for one body: RangeOf reads the range, and Ranged writes
 * the head, cuts the body at the limit and splits it into pieces. Content-Length names the full
 * range even when fewer bytes are sent, so the client can tell that the answer was cut.
 */
#include "support/RangedAnswer.h"

#include <algorithm>
#include <vector>

namespace test {

std::pair<int64_t, int64_t> RangeOf(const std::string& head, int64_t size) {
  const size_t at = head.find("Range: bytes=");
  if (at == std::string::npos) return {-1, -1};
  const size_t dash = head.find('-', at);
  // 13 is the length of "Range: bytes=". "100-199" gives {100, 199}, and "100-" before the CR
  // gives {100, size - 1}.
  const int64_t from = std::stoll(head.substr(at + 13, dash - at - 13));
  const bool open = head[dash + 1] == '\r';
  return {from, open ? size - 1 : std::stoll(head.substr(dash + 1))};
}

Script Ranged(const std::string& head, const std::string& body,
              const std::function<int64_t(int64_t from)>& limit, End end, int pauseMs) {
  const int64_t size = static_cast<int64_t>(body.size());
  const auto [from, to] = RangeOf(head, size);
  const int64_t first = from < 0 ? 0 : from;
  const int64_t last = from < 0 ? size - 1 : to;
  const int64_t length = last - first + 1;
  std::string answer = from < 0 ? "HTTP/1.1 200 OK\r\n"
                                : "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                      std::to_string(first) + "-" + std::to_string(last) + "/" +
                                      std::to_string(size) + "\r\n";
  answer += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  const int64_t sent = std::clamp<int64_t>(limit(first), 0, length);
  const size_t headSize = answer.size();
  answer += body.substr(static_cast<size_t>(first), static_cast<size_t>(sent));
  std::vector<size_t> sizes;
  if (pauseMs > 0) sizes.push_back(headSize);
  // For 50000 body bytes this adds two sizes; the last 10000 bytes get no entry.
  for (size_t at = headSize; pauseMs > 0 && at + 20000 < answer.size(); at += 20000)
    sizes.push_back(20000);
  return {.replies = {Reply::Chunks(answer, sizes, pauseMs)},
          .end = sent < length ? end : End::Close};
}

}  // namespace test
