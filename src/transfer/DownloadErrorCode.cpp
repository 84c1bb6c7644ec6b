/*
 * Turns the numbers a failed transfer ends with (its own code, an HTTP status, a socket error, a
 * TLS cause, an errno) into the Japanese text told to the user. FailureReason tries the phrase of
 * the HTTP status first and only then goes by the code, passing socket errors on to
 * SocketFailureText, which adds the TLS cause in brackets. An empty result means that there is
 * nothing more precise to say, so callers must be ready for it. No function here keeps state, so
 * they can be called in any order.
 */
#include "transfer/DownloadErrorCode.h"

#include <cerrno>
#include <iterator>

#include "http/AttemptLogins.h"
#include "http/StatusText.h"
#include "http/Url.h"
#include "platform/net/SocketError.h"

namespace transfer {

std::string_view DownloadErrorText(int code) {
  // The position is the code's number, so entries may not be moved or dropped; the empty ones hold
  // the places of codes without a text. Code 16, for example, gives "リダイレクト数制限".
  static constexpr std::string_view kTexts[] = {"Content-Length不明",
                                                "Content-Lengthサイズ異常",
                                                "URL異常",
                                                "ダウンロードフォルダ不明",
                                                "ダウンロードファイル不明",
                                                "",
                                                "同一ファイル存在",
                                                "",
                                                "",
                                                "",
                                                "プロキシ不正",
                                                "タイムアウト",
                                                "サイズ制限で制限されました",
                                                "リダイレクト制限で制限されました",
                                                "BASIC認証エラー",
                                                "CRC/MD5不一致",
                                                "リダイレクト数制限",
                                                "Socket Error"};
  // A negative code must be turned away before it is used as an index. The views returned point at
  // literals and stay valid.
  if (code < 0 || code >= static_cast<int>(std::size(kTexts))) return {};
  return kTexts[code];
}

DownloadErrorCode CodeForStatus(int status) {
  switch (status) {
    case 400:
      return DownloadErrorCode::BadRequest;
    case 403:
      return DownloadErrorCode::Forbidden;
    case 404:
      return DownloadErrorCode::NotFound;
    default:
      // 500 and 503 both end here, so only the status passed beside the code tells them apart.
      return DownloadErrorCode::BadAnswer;
  }
}

namespace {

std::string TlsCauseText(int cause) {
  switch (cause) {
    case pf::kTlsSelfSigned:
      return "自己署名証明書";
    case pf::kTlsUntrusted:
      return "信頼されていない証明書";
    case pf::kTlsNotYetValid:
      return "証明書の有効期間前";
    case pf::kTlsExpired:
      return "証明書の期限切れ";
    case pf::kTlsRevoked:
      return "証明書の失効";
    case pf::kTlsHostMismatch:
      return "証明書のホスト名不一致";
    case pf::kTlsHandshake:
      return "ハンドシェイク失敗";
    default:
      return {};
  }
}

}  // namespace

std::string SocketFailureText(int socketError, int tlsCause) {
  switch (socketError) {
    case pf::kSocketConnectionRefused:
      return "接続できません";
    case pf::kSocketNameResolutionFailed:
      return "ホストが見つかりません";
    case pf::kSocketLostConnection:
    case pf::kSocketConnectionReset:
      return "接続が切れました";
    case pf::kSocketTimedOut:
      return "接続がタイムアウトしました";
    case pf::kSocketTlsFailed: {
      const std::string cause = TlsCauseText(tlsCause);
      // Without a known cause the brackets go too, so no empty pair is shown.
      return cause.empty() ? "SSL接続エラー" : "SSL接続エラー (" + cause + ")";
    }
    case pf::kSocketProxyError:
      return "プロキシ接続エラー";
    case pf::kSocketNetworkError:
      return "ネットワークエラー";
    default:
      return {};
  }
}

bool Failure::DiskFull() const {
  // The errno counts only together with a folder or file code; ENOSPC beside a SocketError gives
  // false.
  return (code == ToInt(DownloadErrorCode::NoFolder) || code == ToInt(DownloadErrorCode::NoFile)) &&
         (fileError == ENOSPC || fileError == EDQUOT);
}

bool Failure::RangeRefused() const {
  // The code matters as well: a 416 raised as SameFile, for a part already complete, gives false.
  return code == ToInt(DownloadErrorCode::BadAnswer) && status == 416;
}

std::string FileFailureText(DownloadErrorCode code, int fileError) {
  if (code != DownloadErrorCode::NoFolder && code != DownloadErrorCode::NoFile) return {};
  if (fileError == ENOSPC || fileError == EDQUOT) return "ディスク容量不足";
  // The same errno reads differently by code: EACCES names the folder with NoFolder and the file
  // with NoFile.
  if (fileError == EACCES || fileError == EPERM || fileError == EROFS)
    return code == DownloadErrorCode::NoFolder ? "ダウンロードフォルダ書込不可"
                                               : "ダウンロードファイル書込不可";
  return {};
}

std::string LoginHeldBackText(const http::AttemptLogins* logins, std::string_view url,
                              bool passwordSent) {
  // The null test must come first, as the origin test reads the item's URL from `logins`.
  if (!logins || passwordSent || http::SameOrigin(url, logins->GivenUrl())) return {};
  // With no password for the item's own URL, nothing was held back and the refusal needs no such
  // explanation.
  if (logins->For(logins->GivenUrl()).password.empty()) return {};
  const auto parsed = http::ParseUrl(url);
  if (!parsed) return {};
  return "BASIC認証エラー (" + http::HostLineValue(*parsed) +
         " には項目のログインを送っていません)";
}

std::string DecodedTooLargeText() {
  return "不正な応答 (展開後のサイズ超過)";
}

std::string NameSwappedText() {
  return "保存中にファイルが差し替えられました";
}

std::string FailureReason(DownloadErrorCode code, int status, int socketError, int tlsCause) {
  // A phrase for the status wins whatever the code is, a socket error included.
  std::string reason = URLALL::MG_ErrorCode(status);
  if (!reason.empty()) return reason;
  switch (code) {
    case DownloadErrorCode::BadAnswer:
      // A status without a phrase still shows its number: 299 would give "不正な応答 (299)", while 0
      // gives the bare text.
      return status > 0 ? "不正な応答 (" + std::to_string(status) + ")" : "不正な応答";
    case DownloadErrorCode::SocketError:
      return SocketFailureText(socketError, tlsCause);
    default:
      return {};
  }
}

}  // namespace transfer
