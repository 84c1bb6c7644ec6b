#include "app/LogModule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "app/LogWindowBase.h"
#include "app/myglobal.h"
#include "http/Url.h"
#include "platform/core/Date.h"
#include "platform/core/PausePoint.h"
#include "platform/io/StandardFolder.h"
#include "platform/io/TextOutputStream.h"
#include "platform/text/Bytes.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TextArea.h"

namespace LogModule {

namespace {

// A history field on its one line between its TABs: a TAB or a line end inside it would
// shift the columns or start a new line for every reader.
std::string OneField(std::string_view field) {
  std::string out = http::RemoveUserInfoInText(field);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

// A line after its time: what tells one end's line from another's.
std::string LineFields(std::string_view result, std::string_view url, std::string_view fileName,
                       std::string_view size, std::string_view comment) {
  std::string fields;
  for (const std::string_view field : {result, fileName, url, size, comment}) {
    fields += '\t';
    fields += OneField(field);
  }
  return fields;
}

// Only a name this module writes: nothing outside the history folder is read or written.
bool IsLineFile(std::string_view name) {
  if (name == kBackupLogName) return true;
  if (!name.ends_with(kDayFileSuffix)) return false;
  const std::string_view date = name.substr(0, name.size() - kDayFileSuffix.size());
  return !date.empty() &&
         std::all_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ClockText(const pf::Date& now) {
  return MP_zeroset(now.Hour()) + ":" + MP_zeroset(now.Minute()) + ":" + MP_zeroset(now.Second());
}

// The history folder as last found, for the setting and the home it was found by: a line
// costs its own append, not a search of the folders and of the user's folder list.
struct KnownHistoryFolder {
  std::string by;
  pf::FolderItem logs;
};

std::string FoundBy() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return myglobal::Pref.DownloadRirekiFolder + '\0' + (home ? home : "") + '\0' +
         (config ? config : "");
}

KnownHistoryFolder& Known() {
  static KnownHistoryFolder known;
  return known;
}

pf::FolderItem HistoryFolderForLine(bool again) {
  KnownHistoryFolder& known = Known();
  std::string by = FoundBy();
  if (again || known.logs.IsNil() || known.by != by) {
    known.logs = MP_HistoryFolder(true);
    known.by = std::move(by);
  }
  return known.logs;
}

// Appends one line to a file in the history folder; a folder or file that cannot be made
// drops the line (the callers must go on with their download). The lines hold whole URLs
// (signed links, tokens in the query): the files are the user's alone, as the settings are.
// A folder that went since it was found is looked for again, once.
void AppendToHistoryFile(const std::string& fileName, const std::string& line) {
  for (const bool again : {false, true}) {
    pf::FolderItem logs = HistoryFolderForLine(again);
    if (logs.IsNil()) continue;
    pf::FolderItem file = logs.Child(fileName);
    if (file.IsNil()) return;
    std::unique_ptr<pf::TextOutputStream> out =
        pf::TextOutputStream::Append(file, /*ownerOnly=*/true);
    if (!out) continue;
    out->WriteLine(line);
    out->Close();
    return;
  }
}

}  // namespace

std::vector<std::string> MP_LineFiles() {
  const auto& pref = myglobal::Pref;
  std::vector<std::string> files;
  if (pref.Log_hozon == 1) files.push_back(MP_DayFileName());
  if (pref.Log_kiroku == 1) files.emplace_back(kBackupLogName);
  return files;
}

pf::FolderItem MP_LineFolder() {
  return HistoryFolderForLine(false);
}

bool MP_LineHeld(const pf::FolderItem& folder, std::string_view file, int64_t from,
                 std::string_view result, std::string_view url, std::string_view fileName,
                 std::string_view size, std::string_view comment) {
  constexpr int64_t kMostRead = int64_t{4} << 20;
  if (folder.IsNil() || !IsLineFile(file)) return false;
  const int fd = open(folder.Child(std::string(file)).NativePath().c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const int64_t start = st.st_size >= from ? from : 0;
    text.resize(static_cast<size_t>(std::min<int64_t>(st.st_size - start, kMostRead)));
    size_t have = 0;
    while (have < text.size()) {
      const ssize_t n = pread(fd, text.data() + have, text.size() - have,
                              static_cast<off_t>(start + static_cast<int64_t>(have)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    text.resize(have);
  }
  close(fd);
  const std::string fields = LineFields(result, url, fileName, size, comment);
  for (size_t at = text.find(fields); at != std::string::npos; at = text.find(fields, at + 1)) {
    const size_t end = at + fields.size();
    if (end == text.size() || text[end] == '\n' || text[end] == '\r') return true;
  }
  return false;
}

std::string MP_zeroset(int n) {
  std::string text = std::to_string(n);
  return text.size() == 1 ? "0" + text : text;
}

std::string MP_SaveTime() {
  const pf::Date now;
  return std::to_string(now.Year()) + MP_zeroset(now.Month()) + MP_zeroset(now.Day());
}

std::string MP_DayFileName() {
  return MP_SaveTime() + std::string(kDayFileSuffix);
}

pf::FolderItem MP_LogFolder(bool create) {
  const std::string& chosen = myglobal::Pref.DownloadRirekiFolder;
  if (!chosen.empty()) {
    pf::FolderItem folder = pf::GetFolderItem(chosen);
    if (!folder.IsNil() && folder.Directory()) return folder;
  }
  pf::FolderItem documents = pf::StandardFolder::Documents();
  if (documents.IsNil()) return {};
  pf::FolderItem folder = documents.Child("Quorvin");
  // Documents itself may be missing on a fresh desktop; the history must not be lost then.
  if (create && !folder.Exists()) folder.CreateAsFolderRecursive();
  return folder;
}

pf::FolderItem MP_HistoryFolder(bool create) {
  pf::FolderItem folder = MP_LogFolder(create);
  if (folder.IsNil()) return {};
  if (!folder.Directory()) return {};
  pf::FolderItem logs = folder.Child(kHistoryFolderName);
  // Made by us, it is ours alone like the files in it; a folder that exists is left as it is.
  if (create && !logs.Exists() && logs.CreateAsFolder()) logs.SetOwnerOnly();
  if (!logs.Directory()) return {};
  return logs;
}

void MG_ErrorLogPrint(std::string_view message) {
  if (myglobal::Pref.ErrorLogCheck != 1) return;
  const pf::Date now;
  const std::string line = MP_zeroset(now.Day()) + "-" + ClockText(now) + "  " +
                           http::RemoveUserInfoInText(message) + myglobal::CL;
  myglobal::g_ErrorLog += line;
  if (!myglobal::g_LogwindowCheck) return;
  pf::Ref<LogWindowBase> window = LogWindowBase::Open();
  pf::TextArea* area = window ? window->EditField1.get() : nullptr;
  if (!area) return;
  area->AppendText(line);
  const size_t length = myglobal::g_ErrorLog.size();
  area->SetScrollPosition(length > INT32_MAX ? INT32_MAX : static_cast<int>(length));
}

void MG_Log(std::string_view result, std::string_view url, std::string_view fileName,
            std::string_view size, std::string_view comment) {
  const std::vector<std::string> files = MP_LineFiles();
  if (!files.empty()) MG_LogInto(files, result, url, fileName, size, comment);
}

void MG_LogInto(const std::vector<std::string>& files, std::string_view result,
                std::string_view url, std::string_view fileName, std::string_view size,
                std::string_view comment) {
  const std::string time = ClockText(pf::Date());
  const std::string line = time + LineFields(result, url, fileName, size, comment);
  bool shown = false;
  for (const std::string& file : files) {
    if (!IsLineFile(file)) continue;
    AppendToHistoryFile(file, line);
    shown = shown || file == kBackupLogName;
  }
  pf::PausePoint("logged");
  if (!shown || !myglobal::g_LogwindowCheck) return;
  const std::string fields[] = {OneField(result), OneField(fileName), OneField(url), OneField(size),
                                OneField(comment)};
  pf::Ref<LogWindowBase> window = LogWindowBase::Open();
  if (!window || !window->Listbox1.Exists()) return;
  window->MP_LogList(fields[0], fields[2], fields[1], time, fields[3], fields[4]);
  if (pf::ListBox* list = window->Listbox1.get()) list->SetScrollPosition(list->ListCount() - 1);
}

void MG_BackuplogDelete() {
  pf::FolderItem logs = MP_HistoryFolder(false);
  if (logs.IsNil()) return;
  pf::FolderItem file = logs.Child(kBackupLogName);
  if (!file.IsNil() && file.Exists()) file.Delete();
}

}  // namespace LogModule
