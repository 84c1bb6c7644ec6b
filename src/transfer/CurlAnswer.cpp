#include "transfer/CurlAnswer.h"

#include <algorithm>

#include "platform/net/SocketError.h"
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

std::optional<ResponseHead> CurlLastAnswer(std::string_view output, bool tunnel) {
  // Only up to the last empty line: a head cut off there would be judged without its fields.
  const std::size_t crlf = output.rfind("\r\n\r\n");
  const std::size_t lf = output.rfind("\n\n");
  std::size_t end = 0;
  if (crlf != std::string_view::npos) end = crlf + 4;
  if (lf != std::string_view::npos) end = std::max(end, lf + 2);
  std::vector<ResponseHead> heads = CurlAnswers(output.substr(0, end), false);
  if (tunnel) {
    // The proxy's answer comes first; until the origin's follows there is none to judge.
    if (heads.size() < 2) return std::nullopt;
    if (heads.front().Status() / 100 == 2) heads.erase(heads.begin());
  }
  if (heads.empty()) return std::nullopt;
  return std::move(heads.back());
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

std::string CurlExitReason(int exitCode) {
  switch (exitCode) {
    case 0:
      return {};
    case pf::Shell::kNotStarted:
      return "curlを起動できません";
    case 1:
      return "対応していないプロトコル";
    case 3:
      return "URL異常";
    case 5:
    case 97:
      return SocketFailureText(pf::kSocketProxyError);
    case 6:
      return SocketFailureText(pf::kSocketNameResolutionFailed);
    case 7:
      return SocketFailureText(pf::kSocketConnectionRefused);
    case 18:
    case 52:
    case 55:
    case 56:
    case 92:
      return SocketFailureText(pf::kSocketLostConnection);
    case 35:
    case 51:
    case 58:
    case 59:
    case 60:
    case 77:
    case 83:
      return SocketFailureText(pf::kSocketTlsFailed);
    case 8:
      return "不正な応答";
    case 22:
      return "HTTPエラー";
    default:
      return "curl エラー " + std::to_string(exitCode);
  }
}

}  // namespace transfer
