#include "transfer/DownloadErrorCode.h"

#include <iterator>

namespace transfer {

std::string_view DownloadErrorText(int code) {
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
    case 416:
      return DownloadErrorCode::SameFile;
    default:
      return DownloadErrorCode::BadAnswer;
  }
}

}  // namespace transfer
