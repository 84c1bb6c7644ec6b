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
    case 47:
      return DownloadErrorCode::TooManyRedirects;
    case pf::Shell::kNotStarted:
    default:
      return DownloadErrorCode::SocketError;
  }
}

namespace {

// No empty line before it: that would end a head, and curl's own messages may follow one.
constexpr std::string_view kVerifyMark = "curl-ssl-verify ";

// An OpenSSL verification result as the cause of a failed certificate check.
int VerifyCause(int64_t result) {
  switch (result) {
    case 0:
    case 1:
      // The chain was good: curl's own check of the name failed.
      return pf::kTlsHostMismatch;
    case 9:  // certificate not yet valid
      return pf::kTlsNotYetValid;
    case 10:  // certificate has expired
      return pf::kTlsExpired;
    case 18:  // self-signed certificate
    case 19:  // self-signed certificate in the chain
      return pf::kTlsSelfSigned;
    case 23:  // certificate revoked
      return pf::kTlsRevoked;
    case 62:  // host name mismatch
      return pf::kTlsHostMismatch;
    default:
      return pf::kTlsUntrusted;
  }
}

}  // namespace

std::string_view CurlWriteOut() {
  static const std::string text = std::string(kVerifyMark) + "%{ssl_verify_result}\n";
  return text;
}

int CurlTlsCause(int exitCode, std::string_view output) {
  switch (exitCode) {
    case 35:
      return pf::kTlsHandshake;
    case 51:
      return pf::kTlsHostMismatch;
    case 60: {
      // The last one: it is written after everything the server sent.
      const std::size_t at = output.rfind(kVerifyMark);
      if (at == std::string_view::npos) return pf::kTlsUntrusted;
      return VerifyCause(ParseDecimal(output.substr(at + kVerifyMark.size())));
    }
    default:
      return pf::kTlsNoCause;
  }
}

std::string CurlExitReason(int exitCode, int tlsCause) {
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
    case 90:
    case 91:
      return SocketFailureText(pf::kSocketTlsFailed, tlsCause);
    case 8:
      return "不正な応答";
    case 22:
      return "HTTPエラー";
    case 9:
      return "アクセスが拒否されました";
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 30:
      return "FTPデータ接続エラー";
    case 16:
      return "HTTP/2エラー";
    case 19:
      return "FTPファイル取得エラー";
    case 28:
      return "タイムアウト";
    case 33:
    case 36:
      return "途中から再開できません";
    case 23:
      return {};  // a write failure of unknown cause: the file code's own text stands
    case 47:
      return "リダイレクト数制限";
    case 61:
      return "不明な転送形式";
    case 63:
      return "サイズ制限を超えました";
    case 64:
      return "FTPのSSLに対応していません";
    case 67:
      return "ログインが拒否されました";
    case 78:
      return "ファイルが見つかりません";
    default:
      return "curl エラー " + std::to_string(exitCode);
  }
}

}  // namespace transfer
