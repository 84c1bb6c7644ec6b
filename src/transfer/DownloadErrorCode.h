#pragma once

#include <string>
#include <string_view>

namespace http {
class AttemptLogins;
}

namespace transfer {

// The code every DownloadError carries. The numbers are fixed: the window, the error log and
// the history show and store them.
enum class DownloadErrorCode : int {
  NoContentLength = 0,    // a 206 answer without Content-Length
  BadContentLength = 1,   // reserved, never raised
  BadUrl = 2,             // unusable URL or redirect target, no Location
  NoFolder = 3,           // download folder missing or not writable
  NoFile = 4,             // no file name; the file cannot be created, opened or written
  BadAnswer = 5,          // not HTTP, or a status nothing else handles
  SameFile = 6,           // a 416 to a resume of a complete file; a taken name refused
  BadRequest = 7,         // status 400
  Forbidden = 8,          // status 403
  NotFound = 9,           // status 404
  BadProxy = 10,          // only one of proxy host and port
  TimeOut = 11,           // no data within the time-out
  SizeLimit = 12,         // the size is not above the size limit
  RedirectRefused = 13,   // a redirect while redirects are refused
  BasicAuthFailed = 14,   // 401 without password, or a second 401
  HashMismatch = 15,      // the saved file does not match its hash
  TooManyRedirects = 16,  // the seventh redirect answer
  SocketError = 17,       // a socket error other than the peer's close
};

constexpr int ToInt(DownloadErrorCode code) {
  return static_cast<int>(code);
}

// The text the window shows for a code; empty for 5, 7, 8 and 9, which show the reason text
// of the HTTP status instead, and for numbers outside 0 to 17.
std::string_view DownloadErrorText(int code);

// What ended a transfer, beside the text it is told with, for the owner to judge by: its code,
// the HTTP status of the answer (0 none) and the errno of the file or folder that failed (0
// none). Each transfer keeps its last one (LastFailure) for the DownloadError it raises.
struct Failure {
  int code = 0;
  int status = 0;
  int fileError = 0;
  // The file system has no room for it: a full disk or a quota.
  bool DiskFull() const;
  // A 416 to a request for a range: the server cannot serve that part.
  bool RangeRefused() const;
};

// The code of an answer status that no socket handles itself (anything but 1xx, 200, 206,
// 300 to 309 and 401): 400, 403 and 404 have their own, everything else is 5 (a 416 too: only
// the one to a resume of a complete file, which its socket judges, is 6).
DownloadErrorCode CodeForStatus(int status);

// The reason a DownloadError carries: the HTTP status with its phrase where it has one, else,
// so that no failure is reported without a cause, what went wrong: a malformed answer (5) or
// the socket's failure (17, from `socketError`, a pf::SocketErrorCode, and for a TLS failure
// its pf::TlsCause). Empty where the code's own text says it all.
std::string FailureReason(DownloadErrorCode code, int status, int socketError, int tlsCause = 0);

// The reason for a socket failure (a pf::SocketErrorCode): "接続できません",
// "ホストが見つかりません", "接続が切れました" and the like; empty for one without a known cause.
// A TLS failure names its cause after the text: "SSL接続エラー (証明書の期限切れ)".
std::string SocketFailureText(int socketError, int tlsCause = 0);

// The reason of a folder or file failure (3 or 4) whose cause, an errno value, is known: a folder
// that cannot be written "ダウンロードフォルダ書込不可", a full disk or quota "ディスク容量不足";
// empty otherwise, where the code's own text stands.
std::string FileFailureText(DownloadErrorCode code, int fileError);

// The reason of a 401 from `url`, to which no password went (`passwordSent` false), where the
// item's own login was held back because `url` is of another origin than the item's: the host
// that refused, and that the item's login was not sent to it. "" otherwise.
std::string LoginHeldBackText(const http::AttemptLogins* logins, std::string_view url,
                              bool passwordSent);

// The reason of an answer whose decoded body outgrew what its coded bytes can honestly hold.
std::string DecodedTooLargeText();

// The reason of a download whose name no longer holds the file written (a link or another
// file put there while it ran): the bytes are in no file of the folder.
std::string NameSwappedText();

}  // namespace transfer
