#include "downloadwindow/DownloadErrorText.h"

#include "platform/text/Numbers.h"

std::string DownloadErrorText(int code, const std::string& reason) {
  switch (code) {
    case 0:
      return "Content-Length不明";
    case 1:
      return "Content-Lengthサイズ異常";
    case 2:
      return "URL異常";
    case 3:
      // A known cause (the folder cannot be written, the disk is full) says more.
      return reason.empty() ? "ダウンロードフォルダ不明" : reason;
    case 4:
      return reason.empty() ? "ダウンロードファイル不明" : reason;
    case 6:
      return "同一ファイル存在";
    case 10:
      return "プロキシ不正";
    case 11:
      return "タイムアウト";
    case 12:
      return "サイズ制限で制限されました";
    case 13:
      return "リダイレクト制限で制限されました";
    case 14:
      // Where the item's login was held back from another origin, the host that refused.
      return reason.empty() ? "BASIC認証エラー" : reason;
    case 15:
      return "CRC/MD5不一致";
    case 16:
      return "リダイレクト数制限";
    case 17:
      // The cause, where the transfer knows it (refused, unknown host, cut off).
      return reason.empty() ? "Socket Error" : reason;
    default:
      return reason;  // 5, 7, 8, 9 and unknown codes
  }
}

std::string InfoStatusText(int status) {
  switch (status) {
    case 200:
      return "ダウンロード可能です";
    case 0:
      return "Content-Length不明";
    case 1:
      return "Content-Length異常 Error";
    case 2:
      return "URL異常 Error";
    case 3:
      return "ダウンロードフォルダが見つかりません";
    case 4:
      return "ダウンロードファイルが見つかりません";
    case 5:
      return "ヘッダ Error";
    case 6:
      return "同一ファイルが存在している可能性があります";
    case 7:
      return "<Bad Request> Error";
    case 8:
      return "<403> Error";
    case 9:
      return "<404> Error";
    case 10:
      return "プロキシ不正 Error";
    case 11:
      return "タイムアウト";
    case 12:
      return "サイズ制限 Error";
    case 13:
      return "リダイレクト制限 Error";
    default:
      return "<" + pf::Str(status) + "> 不明 Error";
  }
}
