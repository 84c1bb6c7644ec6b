#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/FolderItem.h"

// The error log (in memory, shown by the log window) and the download history (day files and
// "backuplog.txt" in the history folder "logs", and the open log window). Nothing here shows
// a message or reports a failure: the callers go on with their own work.
namespace LogModule {

inline constexpr std::string_view kHistoryFolderName = "logs";
inline constexpr std::string_view kBackupLogName = "backuplog.txt";
inline constexpr std::string_view kDayFileSuffix = "_log.txt";

// Appends "DD-hh:mm:ss  message" + CR to myglobal::g_ErrorLog and to the open log window
// when Pref.ErrorLogCheck = 1. The "user:password@" of every URL in the message is left out.
void MG_ErrorLogPrint(std::string_view message);

// Writes "hh:mm:ss TAB result TAB fileName TAB url TAB size TAB comment" to today's day file
// (Pref.Log_hozon = 1) and to "backuplog.txt" and the open log window (Pref.Log_kiroku = 1).
// No field carries a URL's "user:password@", and a TAB, CR or LF inside a field is written as
// a space, so that every line reads back as the six fields it was written with. Both files
// are owner-only (0600), ones that existed too.
void MG_Log(std::string_view result, std::string_view url, std::string_view fileName,
            std::string_view size, std::string_view comment);
// The same line written to the history files named in `files` alone (of those MG_Log writes
// to); the open log window shows it when "backuplog.txt" is among them.
void MG_LogInto(const std::vector<std::string>& files, std::string_view result,
                std::string_view url, std::string_view fileName, std::string_view size,
                std::string_view comment);
// The history files MG_Log writes a line to now: the day file, then "backuplog.txt".
std::vector<std::string> MP_LineFiles();
// The folder MG_Log writes into, as last found (made when missing); nil when it cannot be.
pf::FolderItem MP_LineFolder();
// History file `file` (a name MP_LineFiles gives) of `folder` holds, after its first `from`
// bytes, the line MG_Log writes of these fields (at any time of day). A file that shrank
// since is looked at whole.
bool MP_LineHeld(const pf::FolderItem& folder, std::string_view file, int64_t from,
                 std::string_view result, std::string_view url, std::string_view fileName,
                 std::string_view size, std::string_view comment);

// The one rule for the folder that holds "logs": Pref.DownloadRirekiFolder when it is set and
// names an existing folder, else Documents + "Quorvin". With `create`, that fallback folder
// (and Documents) is made when missing. Writers, readers and the deleter all use it.
pf::FolderItem MP_LogFolder(bool create);
// "logs" inside the log folder; with `create` both are made when missing. Without `create`
// nil when either folder does not exist.
pf::FolderItem MP_HistoryFolder(bool create);

// The day file's date part: year (unpadded), month and day by the two-digit rule.
std::string MP_SaveTime();
// MP_SaveTime() + "_log.txt".
std::string MP_DayFileName();
// The decimal text of n with a "0" in front when it is one character long.
std::string MP_zeroset(int n);

// Deletes "backuplog.txt" from the history folder the writers use; creates nothing and
// reports nothing.
void MG_BackuplogDelete();

}  // namespace LogModule
