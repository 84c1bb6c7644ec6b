#pragma once

// Reading what curl printed: the answer heads of a header probe, and what a finished curl
// command's exit status means.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/DownloadErrorCode.h"
#include "transfer/ResponseHead.h"

namespace transfer {

// The answers in curl's header output, in order (one per redirect hop or credential retry).
// Interim 1xx answers are left out, and so is a proxy's answer to CONNECT (`tunnel`: an https
// URL through a proxy), which curl prints before the origin's answer. The status is the token
// after the first blank of the status line, so "HTTP/2 200" and "HTTP/1.0 200" read alike.
std::vector<ResponseHead> CurlAnswers(std::string_view output, bool tunnel);

// The last complete answer head of a download's header output ("-D") so far; a head still
// arriving is left out. nullopt while there is none, or only a proxy's answer to CONNECT.
std::optional<ResponseHead> CurlLastAnswer(std::string_view output, bool tunnel);

// The code for a curl command that did not end well: nullopt for exit 0 (and for output that
// can still be judged), 11 for a time-out (28), 4 when it could not write its file (23), 16
// for one redirect too many (47), 17 when curl is missing or failed otherwise.
std::optional<DownloadErrorCode> CurlExitCode(int exitCode);

// What every curl command writes at its end ("-w"): the result of its certificate check,
// which names why a TLS connection failed.
std::string_view CurlWriteOut();

// Why curl's TLS connection failed (a pf::TlsCause), from its exit status and the check's
// result it wrote at its end; kTlsNoCause for any other failure.
int CurlTlsCause(int exitCode, std::string_view output);

// Why a curl command failed, from its exit status, in the words the sockets use ("接続できません",
// "ホストが見つかりません", "SSL接続エラー (証明書の期限切れ)" ...) and words of their own for
// what only curl meets (an FTP login refused, a file missing on an FTP server); empty for exit 0
// and for a write failure (23), whose cause curl does not tell.
std::string CurlExitReason(int exitCode, int tlsCause = 0);

}  // namespace transfer
