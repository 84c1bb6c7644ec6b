#include "transfer/CurlAnswer.h"

#include "platform/proc/Shell.h"

namespace transfer {

std::vector<ResponseHead> CurlAnswers(std::string_view output, bool tunnel) {
  std::vector<ResponseHead> heads;
  while (!output.empty()) {
    // curl separates heads by their empty line only; stray line ends between them are skipped.
    const std::size_t start = output.find("HTTP");
    if (start == std::string_view::npos) break;
    output.remove_prefix(start);
    ResponseHead head;
    const ResponseHead::State s = head.Feed(output);
    if (s == ResponseHead::State::Incomplete) {
      // The last head may lack its empty line (curl was cut off): judge what arrived.
      head.Clear();
      head.Feed(std::string(output) + "\r\n\r\n");
      output = {};
    } else if (s != ResponseHead::State::Complete) {
      break;
    } else {
      output.remove_prefix(head.Consumed());
    }
    if (head.Status() >= 100 && head.Status() < 200) continue;
    heads.push_back(std::move(head));
  }
  if (tunnel && heads.size() >= 2 && heads.front().Status() / 100 == 2) heads.erase(heads.begin());
  return heads;
}

std::optional<DownloadErrorCode> CurlExitCode(int exitCode) {
  switch (exitCode) {
    case 0:
      return std::nullopt;
    case 28:
      return DownloadErrorCode::TimeOut;
    case 23:
      return DownloadErrorCode::NoFile;
    case pf::Shell::kNotStarted:
    default:
      return DownloadErrorCode::SocketError;
  }
}

}  // namespace transfer
