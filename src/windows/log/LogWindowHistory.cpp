// Reading the history files into the log window's list, and its one-row entry point.
#include <memory>

#include "app/LogModule.h"
#include "http/Url.h"
#include "platform/io/FolderItem.h"
#include "platform/io/TextInputStream.h"
#include "platform/text/Fields.h"
#include "windows/log/LogWindow.h"

void LogWindow::MP_LogRead() {
  ReadHistory(MP_SaveTime() + std::string(LogModule::kDayFileSuffix), false);
}

void LogWindow::MP_LogRead2() {
  ReadHistory(std::string(LogModule::kBackupLogName), true);
}

// The writers' folder rule, without creating anything: the chosen folder when it exists,
// else Documents/Quorvin, then "logs"; either missing stops the reading with the list shown
// as it was, neither emptied nor scrolled.
void LogWindow::ReadHistory(const std::string& name, bool dayFileFallback) {
  pf::ListBox& list = *Listbox1;
  list.SetVisible(false);
  const pf::FolderItem logs = LogModule::MP_HistoryFolder(false);
  if (!logs.IsNil()) {
    const pf::FolderItem file = logs.Child(name);
    if (!file.IsNil() && file.Exists()) {
      ReadHistoryLines(file);
    } else if (dayFileFallback) {
      MP_LogRead();
    }
    list.SetScrollPosition(list.ListCount() - 1);
  }
  list.SetVisible(true);
}

// One row per line, whatever its line end (CR, LF or CR LF) and however many TABs it has:
// missing fields stay empty, fields past the sixth are dropped. A file that cannot be
// opened (a folder or a FIFO by that name, no permission) leaves the list empty.
void LogWindow::ReadHistoryLines(const pf::FolderItem& file) {
  pf::ListBox& list = *Listbox1;
  std::unique_ptr<pf::TextInputStream> in = pf::TextInputStream::Open(file);
  list.DeleteAllRows();
  if (!in) return;
  while (!in->Eof()) {
    const std::string line = in->ReadLine();
    auto field = [&line](int n) { return pf::NthFieldB(line, "\t", n); };
    MP_LogList(field(2), field(4), field(3), field(1), field(5), field(6));
  }
  in->Close();
}

// Old files and other callers are not trusted to have left the credentials out.
void LogWindow::MP_LogList(const std::string& result, const std::string& url,
                           const std::string& fileName, const std::string& time,
                           const std::string& size, const std::string& comment) {
  Listbox1->AddRow({http::RemoveUserInfoInText(result), http::RemoveUserInfoInText(url),
                    http::RemoveUserInfoInText(fileName), http::RemoveUserInfoInText(size),
                    http::RemoveUserInfoInText(time), http::RemoveUserInfoInText(comment)});
}

std::string LogWindow::MP_SaveTime() const {
  return LogModule::MP_SaveTime();
}

std::string LogWindow::MP_zeroset(int32_t n) const {
  return LogModule::MP_zeroset(n);
}
