#pragma once

#include <string>

// What a download window shows and logs for a DownloadErrorCode: a fixed text for most codes,
// the server's status text ("404 Not Found") for the codes that come from a status line and
// for any code outside the table.
std::string DownloadErrorText(int code, const std::string& reason);

// The status line of the information window for a probe: "ダウンロード可能です" for 200,
// else the text of the failure's DownloadErrorCode.
std::string InfoStatusText(int status);
